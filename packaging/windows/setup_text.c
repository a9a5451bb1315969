/* The setup plug-in's text work on PATH values (see setup_text.h). */
#include "setup_text.h"

#include <string.h>

size_t setup_length(const setup_char *s, size_t size) {
  size_t n = 0;
  while (n < size && s[n] != 0) n++;
  return n;
}

int setup_copy(setup_char *out, size_t size, const setup_char *text, size_t length) {
  /* The equal case fails too, since the end needs a place: 4 characters need a size of 5. */
  if (length >= size) {
    if (size > 0) out[0] = 0;
    return 0;
  }
  /* memmove lets text overlap out. */
  memmove(out, text, length * sizeof(setup_char));
  out[length] = 0;
  return 1;
}

long setup_reg_text(const setup_char *data, size_t bytes, size_t max) {
  if (bytes % sizeof(setup_char) != 0) return -1;
  size_t n = bytes / sizeof(setup_char);
  while (n > 0 && data[n - 1] == 0) n--;
  if (n > max) return -1;
  /* The ending NULs are already off n, so a NUL found here lies inside the text. */
  for (size_t i = 0; i < n; i++)
    if (data[i] == 0) return -1;
  return (long)n;
}

/* Both loops leave at least one character, so a lone backslash stays one. "C:\A\\" and "C:\A" both
   compare as "C:\A". */
int setup_names_folder(const setup_char *s, size_t n, const setup_char *folder, size_t folder_length,
                       setup_same_name same) {
  while (n > 1 && s[n - 1] == '\\') n--;
  while (folder_length > 1 && folder[folder_length - 1] == '\\') folder_length--;
  /* An empty folder matches nothing, or it would match the empty entries of a PATH such as "A;;B". */
  return folder_length > 0 && n == folder_length && same(s, n, folder, folder_length);
}

int setup_has_entry(const setup_char *value, size_t length, const setup_char *folder, size_t folder_length,
                    setup_same_name same) {
  size_t start = 0;
  /* i runs to length itself so that the last entry, which no ';' closes, is tested too. The end
     test comes first, so value[length] is not read. */
  for (size_t i = 0; i <= length; i++) {
    if (i == length || value[i] == ';') {
      if (setup_names_folder(value + start, i - start, folder, folder_length, same)) return 1;
      start = i + 1;
    }
  }
  return 0;
}

/* Counts a ';' even where the join adds none, so it can be one more than needed. */
size_t setup_join_size(size_t length, size_t folder_length) { return length + 1 + folder_length + 1; }

enum setup_join setup_path_join(const setup_char *value, size_t length, const setup_char *folder,
                                size_t folder_length, setup_char *out, size_t out_size, size_t *total,
                                size_t *appended) {
  /* "A;B" with folder "C" gives separator 1, joined 5 and *appended 3: the appended text is ";C",
     separator included. */
  size_t separator = length > 0 && value[length - 1] != ';' ? 1 : 0;
  size_t joined = length + separator + folder_length;
  if (joined + 1 > SETUP_MAX_VALUE) return SETUP_TOO_LONG;
  if (joined + 1 > out_size) return SETUP_NO_ROOM;
  memcpy(out, value, length * sizeof(setup_char));
  if (separator) out[length] = ';';
  memcpy(out + length + separator, folder, folder_length * sizeof(setup_char));
  out[joined] = 0;
  *total = joined;
  *appended = length;
  return SETUP_JOINED;
}

size_t setup_path_strip(setup_char *value, size_t length, const setup_char *folder, size_t folder_length,
                        const setup_char *appended, size_t appended_length, setup_same_name same, int *changed) {
  *changed = 0;
  /* The length test must precede the subtraction, which would otherwise wrap. */
  if (appended_length > 0 && appended_length <= length &&
      memcmp(value + length - appended_length, appended, appended_length * sizeof(setup_char)) == 0) {
    *changed = 1;
    return length - appended_length;
  }
  /* PATH has changed since: the entries that name the folder go, the others
   * stay as they are, joined as before. Only ever shorter, so the copy runs
   * in place. */
  size_t out = 0, start = 0;
  /* A flag, because out is still 0 after a leading empty entry: ";B" must keep its ';'. */
  int first = 1;
  for (size_t i = 0; i <= length; i++) {
    if (i < length && value[i] != ';') continue;
    if (setup_names_folder(value + start, i - start, folder, folder_length, same)) {
      *changed = 1;
    } else {
      if (!first) value[out++] = ';';
      /* Source and target can overlap once an entry has gone. */
      memmove(value + out, value + start, (i - start) * sizeof(setup_char));
      out += i - start;
      first = 0;
    }
    start = i + 1;
  }
  /* No end is written at the new length, so the caller must use the returned count. */
  return *changed ? out : length;
}
