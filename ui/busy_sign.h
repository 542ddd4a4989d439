// The program's busy sign: the theme's pulsing-ball animation, played by a PlovanAnimation.
//
// Threads: main thread, under the GDK lock.
#pragma once

#include <gtk/gtk.h>

// Gives `animation` (a PlovanAnimation) the busy sign's frames; a theme without the icon leaves
// it empty.
void busy_sign_set_icon(GtkWidget *animation);
