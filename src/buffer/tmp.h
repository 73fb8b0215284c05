// Moving a file between the disk and the temp file: load, save, abandon, and the fatal path.
#pragma once

namespace quill {

extern int tmpnum;        // counter used to build temp file names
extern char tmpname[80];  // full name of the temp file, "" when none was created

int tmpstart(const char *name);
bool tmpsave(const char *name, bool bang);
bool tmpabort(bool bang);
bool tmpend(bool bang);
void storename(const char *name);
[[noreturn]] void deathtrap(int status);

// Opens the existing temp file again for reading and writing; -1 on failure.
int tmp_reopen();

// Hang-up, terminate and the fault signals end the editor through deathtrap.
void catch_fatal_signals();

// Closes and deletes the temp file, forgets the file names (for tests).
void tmp_reset();

}  // namespace quill
