// Moving a file between the disk and the temp file: load, save, abandon, and the fatal path.
#pragma once

#include <cstddef>

namespace quill {

extern int tmpnum;        // counter used to build temp file names
extern char tmpname[80];  // full name of the temp file, "" when none was created

// The name of temp file number `number` of this process, in the directory option's folder;
// false when it does not fit the room.
bool tmp_file_name(int number, char *name, std::size_t room);

int tmpstart(const char *name);
bool tmpsave(const char *name, bool bang);
bool tmpabort(bool bang);
bool tmpend(bool bang);
void storename(const char *name);
[[noreturn]] void deathtrap(int status);

// Hang-up, terminate and the fault signals end the editor through deathtrap.
void catch_fatal_signals();

// Closes and deletes the temp file, forgets the file names (for tests).
void tmp_reset();

}  // namespace quill
