// One flag per kind 0 to 77: a set flag makes the next opening of a node of that kind drop its
// children and build it again from offset 0. Any thread.
#pragma once

void server_set_refresh(int kind);
// Whether the flag of `kind` was set; it is clear afterwards.
bool server_take_refresh(int kind);
