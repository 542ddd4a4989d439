// The program's private storage: "~/.tunelark/", made afresh at every start, and its "temp/"
// subdirectory, removed at exit.
#pragma once

#include <glib.h>

// Removes `path` with everything below it, never following a symbolic link: a link is removed
// itself, a plain file is removed, a missing path is fine. The working directory is not
// changed. 0 when done, -1 for NULL or when something could not be removed. Any thread.
int dir_remove_recursive(const char *path);

// "<home>/.tunelark/" (the home directory GLib reports: $HOME when set). New string in *path;
// FALSE for a NULL out-parameter.
gboolean private_dir_path(char **path);

// "<home>/.tunelark/temp/". New string in *path; FALSE for a NULL out-parameter.
gboolean private_temp_dir_path(char **path);
