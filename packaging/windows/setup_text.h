/* The setup plug-in's text work on PATH values, apart from the Windows API so
 * that it builds and is tested on Linux too (under AddressSanitizer). Every
 * buffer comes with its size in characters and every text with its length:
 * nothing is read or written past either, and a text that does not fit is an
 * error, never cut short. */
#ifndef LCG_SETUP_TEXT_H
#define LCG_SETUP_TEXT_H

#include <stddef.h>

#ifdef _WIN32
#include <windows.h>
typedef WCHAR setup_char;
#else
#include <stdint.h>
typedef uint16_t setup_char; /* UTF-16, as Windows' WCHAR */
#endif

/* The rights of an all-users folder and of everything in it, those of
 * Program Files: owned by Administrators; a protected DACL (nothing inherited
 * from the parent): SYSTEM and Administrators full control, Users read and
 * execute, each for the folder, its subfolders and files. */
#define SETUP_FOLDER_SDDL L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"

/* An environment variable holds at most 32767 characters with its end. */
enum { SETUP_MAX_VALUE = 32767 };

/* Whether the a_length characters at a and the b_length at b name the same
 * file (Windows compares names case aside). */
typedef int (*setup_same_name)(const setup_char *a, size_t a_length, const setup_char *b, size_t b_length);

/* The length of the text at s, which lies in a buffer of size characters:
 * size when no end lies within it. */
size_t setup_length(const setup_char *s, size_t size);

/* Copies the length characters at text and an end into out, a buffer of size
 * characters. Returns 1; 0 when they do not fit, and out is then "" (when
 * size > 0). */
int setup_copy(setup_char *out, size_t size, const setup_char *text, size_t length);

/* The length in characters of a registry string value's data as stored (bytes
 * bytes at data, with or without ending NULs), or -1 when it is not a text
 * that this setup writes: an odd number of bytes, a NUL inside the text, or
 * more than max characters. */
long setup_reg_text(const setup_char *data, size_t bytes, size_t max);

/* Whether the n characters at s name folder (folder_length characters), a
 * trailing backslash of either aside. */
int setup_names_folder(const setup_char *s, size_t n, const setup_char *folder, size_t folder_length,
                       setup_same_name same);

/* Whether an entry of the PATH value (length characters) names folder. */
int setup_has_entry(const setup_char *value, size_t length, const setup_char *folder, size_t folder_length,
                    setup_same_name same);

enum setup_join { SETUP_JOINED, SETUP_TOO_LONG, SETUP_NO_ROOM };

/* The size in characters that setup_path_join needs for out. */
size_t setup_join_size(size_t length, size_t folder_length);

/* Writes the PATH value (length characters) with folder appended into out (a
 * buffer of out_size characters, which must not overlap value): a ';' first
 * unless the value is empty or ends with one, then folder and an end. Sets
 * *total to the new length and *appended to where the appended text starts in
 * out. SETUP_TOO_LONG: the result would pass SETUP_MAX_VALUE with its end;
 * SETUP_NO_ROOM: out is too small. On both, out is left as it was. */
enum setup_join setup_path_join(const setup_char *value, size_t length, const setup_char *folder,
                                size_t folder_length, setup_char *out, size_t out_size, size_t *total,
                                size_t *appended);

/* Undoes setup_path_join in place on value (length characters): a value that
 * still ends with appended (appended_length characters, compared exactly)
 * loses that text; otherwise every entry naming folder goes with one
 * separator, the others stay as they were. Returns the new length; *changed
 * says whether anything went. */
size_t setup_path_strip(setup_char *value, size_t length, const setup_char *folder, size_t folder_length,
                        const setup_char *appended, size_t appended_length, setup_same_name same, int *changed);

#endif
