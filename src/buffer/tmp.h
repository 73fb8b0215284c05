// Moving a file between the disk and the temp file: load, save, abandon, and the fatal path.
#pragma once

#include <cstddef>

namespace quill {

extern int tmpnum;  // counter used to build temp file names
// Room for a temp or filter file name: the directory option's 255 bytes and the file's own name.
constexpr int TMPNAME_SIZE = 320;

extern char tmpname[TMPNAME_SIZE];  // full name of the temp file, "" when none was created

// The name of temp file number `number` of this process: where it was made, or for one not made
// yet, in the directory option's folder; false when it does not fit the room.
bool tmp_file_name(int number, char *name, std::size_t room);

int tmpstart(const char *name);
bool tmpsave(const char *name, bool bang);
bool tmpabort(bool bang);
bool tmpend(bool bang);
void storename(const char *name);
[[noreturn]] void deathtrap(int status);

// What the fatal path runs first when a signal ends the editor while it waits for a key (the
// text then stands between two commands): the input mode's end, so that nothing typed is lost.
void tmp_set_fatal_prelude(void (*prelude)());

// Whether name (relative to the current folder) is the current file: the same file on disk
// when both exist, else the same full path.
bool is_own_file(const char *name);

// The routine a save writes the text through; null gives back the whole-write routine (tests
// put in one that fails or is interrupted part of the way).
using SaveWriter = bool (*)(int fd, const char *bytes, std::size_t length);
void tmp_set_save_writer(SaveWriter writer);

// Hang-up, terminate and the fault signals end the editor through deathtrap.
void catch_fatal_signals();

// Closes and deletes the temp file, forgets the file names (for tests).
void tmp_reset();

}  // namespace quill
