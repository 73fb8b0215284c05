// The option table and the set command's work: defaults, assignments, listing and saving.
#pragma once

namespace quill {

void initopts();                  // start-up defaults that depend on the environment
void setopts(char *assignments);  // the argument of :set; changed in place
void dumpopts(bool all);          // lists all options, or those given a value
void saveopts(int fd);            // writes the changed options as set commands

}  // namespace quill
