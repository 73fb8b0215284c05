// Moving a file between the disk and the temp file: load, save, abandon, and the fatal path.
#pragma once

namespace quill {

extern int tmpnum;        // counter used to build temp file names
extern char tmpname[80];  // full name of the temp file

int tmpstart(const char *name);
bool tmpsave(const char *name, bool bang);
bool tmpabort(bool bang);
bool tmpend(bool bang);
void storename(const char *name);
[[noreturn]] void deathtrap(int status);

}  // namespace quill
