/* The setup plug-in's text functions (packaging/windows/setup_text.c) with
 * hostile inputs, built with AddressSanitizer: every text lies in a heap
 * block of exactly its length (no end unless the case has one), so a read or
 * write one character past what a function was given stops the test. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "setup_text.h"

static int failures;
#define CHECK(cond, ...)                                  \
  do {                                                    \
    if (!(cond)) {                                        \
      fprintf(stderr, "FAIL line %d: %s: ", __LINE__, #cond); \
      fprintf(stderr, __VA_ARGS__);                       \
      fprintf(stderr, "\n");                              \
      failures++;                                         \
    }                                                     \
  } while (0)

/* An exact heap copy of the ASCII text, without an end. */
static setup_char *text(const char *ascii) {
  size_t n = strlen(ascii);
  setup_char *t = malloc((n ? n : 1) * sizeof(setup_char));
  for (size_t i = 0; i < n; i++) t[i] = (unsigned char)ascii[i];
  return t;
}
/* n copies of c, then the tail, exactly. */
static setup_char *repeated(size_t n, char c, const char *tail, size_t *length) {
  size_t m = strlen(tail);
  setup_char *t = malloc((n + m ? n + m : 1) * sizeof(setup_char));
  for (size_t i = 0; i < n; i++) t[i] = (unsigned char)c;
  for (size_t i = 0; i < m; i++) t[n + i] = (unsigned char)tail[i];
  *length = n + m;
  return t;
}
static int equal(const setup_char *a, size_t a_length, const char *ascii) {
  size_t n = strlen(ascii);
  if (a_length != n) return 0;
  for (size_t i = 0; i < n; i++)
    if (a[i] != (unsigned char)ascii[i]) return 0;
  return 1;
}
/* Windows compares file names case aside; ASCII is enough here. */
static int same(const setup_char *a, size_t a_length, const setup_char *b, size_t b_length) {
  if (a_length != b_length) return 0;
  for (size_t i = 0; i < a_length; i++) {
    setup_char x = a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i];
    setup_char y = b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i];
    if (x != y) return 0;
  }
  return 1;
}

static void test_length_and_copy(void) {
  setup_char *t = text("abcd");
  CHECK(setup_length(t, 4) == 4, "a text without an end is read only to its buffer's size");
  CHECK(setup_length(t, 0) == 0, "a buffer of no characters");
  free(t);
  /* Copies into buffers of exactly the size needed, one less, and none. */
  setup_char *src = text("folder");
  for (size_t size = 0; size <= 8; size++) {
    setup_char *out = size ? malloc(size * sizeof(setup_char)) : NULL;
    int ok = setup_copy(out, size, src, 6);
    CHECK(ok == (size >= 7), "size %zu: copied %d", size, ok);
    if (ok) CHECK(equal(out, setup_length(out, size), "folder"), "size %zu: the copy differs", size);
    if (!ok && size > 0) CHECK(out[0] == 0, "size %zu: a refused copy leaves \"\", not a cut text", size);
    free(out);
  }
  free(src);
}

static void test_reg_text(void) {
  /* Registry data as a user could store it: bytes, not a text of ours. */
  static const struct {
    const char *data; /* characters; '0' stands for a NUL */
    size_t bytes_less; /* bytes taken off the end (1: an odd size) */
    size_t max;
    long want;
  } cases[] = {
      {"", 0, 10, 0},                /* no data at all */
      {"0", 0, 10, 0},               /* an end alone */
      {"C:\\X", 0, 10, 4},           /* no end stored */
      {"C:\\X0", 0, 10, 4},          /* one end */
      {"C:\\X000", 0, 10, 4},        /* several ends */
      {"C:\\X0", 1, 10, -1},         /* an odd size */
      {"C:0\\X0", 0, 10, -1},        /* a NUL inside */
      {"0C:\\X", 0, 10, -1},         /* a NUL first */
      {"abcdefghijk", 0, 10, -1},    /* longer than allowed */
      {"abcdefghij00", 0, 10, 10},   /* exactly as long as allowed */
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    size_t n = strlen(cases[i].data);
    setup_char *d = malloc((n ? n : 1) * sizeof(setup_char));
    for (size_t j = 0; j < n; j++) d[j] = cases[i].data[j] == '0' ? 0 : (unsigned char)cases[i].data[j];
    long got = setup_reg_text(d, n * sizeof(setup_char) - cases[i].bytes_less, cases[i].max);
    CHECK(got == cases[i].want, "registry data '%s' (less %zu bytes): %ld, not %ld", cases[i].data,
          cases[i].bytes_less, got, cases[i].want);
    free(d);
  }
}

static void test_entries(void) {
  static const struct {
    const char *path, *folder;
    int want;
  } cases[] = {
      {"C:\\A;C:\\LCG", "C:\\LCG", 1},       {"C:\\A;c:\\lcg\\", "C:\\LCG", 1}, /* case, a backslash */
      {"C:\\LCG2;C:\\A", "C:\\LCG", 0},      {";;", "C:\\LCG", 0},
      {"", "C:\\LCG", 0},                    {"C:\\A;;C:\\B", "", 0}, /* an empty folder names nothing */
      {"\\;\\\\", "\\", 1},                  {"C:\\LCG", "C:\\LCG\\\\\\", 1},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    setup_char *p = text(cases[i].path), *f = text(cases[i].folder);
    int got = setup_has_entry(p, strlen(cases[i].path), f, strlen(cases[i].folder), same);
    CHECK(got == cases[i].want, "'%s' has '%s': %d", cases[i].path, cases[i].folder, got);
    free(p);
    free(f);
  }
}

/* join then strip gives the value back exactly, and the appended text is
 * the separator and the whole folder, for folders and values of every size
 * that matters: a folder of 1023 characters (NSIS's longest) appends 1024. */
static void test_join_strip(void) {
  static const struct {
    size_t value_length;
    const char *value_tail;
    size_t folder_length;
  } cases[] = {
      {0, "", 1}, {0, "C:\\A", 1023}, {0, "C:\\A;", 1023}, {0, "", 8191}, {4000, ";", 1023},
      {30000, "x", 2764}, /* exactly the most PATH may hold */
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    size_t length, folder_length;
    setup_char *value = repeated(cases[i].value_length, 'v', cases[i].value_tail, &length);
    setup_char *folder = repeated(cases[i].folder_length, 'f', "", &folder_length);
    size_t size = setup_join_size(length, folder_length), total = 0, at = 0;
    setup_char *out = malloc(size * sizeof(setup_char));
    enum setup_join got = setup_path_join(value, length, folder, folder_length, out, size, &total, &at);
    CHECK(got == SETUP_JOINED, "case %zu: join %d", i, (int)got);
    if (got != SETUP_JOINED) total = at = length = folder_length = 0;
    size_t separator = length > 0 && value[length - 1] != ';';
    CHECK(total == length + separator + folder_length && at == length && out[total] == 0,
          "case %zu: joined %zu at %zu", i, total, at);
    CHECK(memcmp(out + at + separator, folder, folder_length * sizeof(setup_char)) == 0,
          "case %zu: the appended text is not the whole folder", i);
    /* The record as the registry gives it back: an exact block. */
    setup_char *appended = malloc((total - at ? total - at : 1) * sizeof(setup_char));
    memcpy(appended, out + at, (total - at) * sizeof(setup_char));
    int changed = 0;
    size_t kept = setup_path_strip(out, total, folder, folder_length, appended, total - at, same, &changed);
    CHECK(changed && kept == length && memcmp(out, value, length * sizeof(setup_char)) == 0,
          "case %zu: not restored exactly (%zu of %zu)", i, kept, length);
    free(appended);
    free(out);
    free(value);
    free(folder);
  }
  /* One character too many for PATH; a buffer one too small: out untouched. */
  size_t length, folder_length;
  setup_char *value = repeated(30000, 'v', "x", &length);
  setup_char *folder = repeated(2765, 'f', "", &folder_length);
  size_t size = setup_join_size(length, folder_length), total = 7, at = 7;
  setup_char *out = calloc(size, sizeof(setup_char));
  CHECK(setup_path_join(value, length, folder, folder_length, out, size, &total, &at) == SETUP_TOO_LONG &&
            out[0] == 0 && total == 7,
        "a PATH of 32768 characters with its end was not refused, or out changed");
  free(out);
  /* "ab;C:\L" is 7 characters: a buffer of 7 has no room for the end. */
  setup_char *small = text("ab"), *tiny = calloc(7, sizeof(setup_char)), *f = text("C:\\L");
  for (size_t room = 0; room <= 7; room++)
    CHECK(setup_path_join(small, 2, f, 4, tiny, room, &total, &at) == SETUP_NO_ROOM && tiny[0] == 0,
          "a join into a buffer of %zu characters was not refused", room);
  free(small);
  free(tiny);
  free(f);
  free(value);
  free(folder);
}

/* Records and values as a user may have rewritten them. */
static void test_strip_hostile(void) {
  static const struct {
    const char *path, *folder, *appended, *want;
    int changed;
  } cases[] = {
      {"C:\\A;C:\\L", "C:\\L", ";C:\\L", "C:\\A", 1},          /* the recorded tail */
      {"C:\\L;C:\\A", "C:\\L", ";C:\\L", "C:\\A", 1},          /* moved: by entry */
      {";C:\\L", "C:\\L", ";C:\\L;C:\\L;C:\\L", "", 1},  /* appended longer than PATH: by entry */
      {"C:\\L", "C:\\L", "C:\\L", "", 1},                      /* the whole value */
      {"C:\\A;c:\\l\\;C:\\B;C:\\L", "C:\\L", "x", "C:\\A;C:\\B", 1},
      {"C:\\A;;C:\\B", "", "", "C:\\A;;C:\\B", 0},             /* empty record */
      {";;;", "C:\\L", ";", ";;", 1},                         /* a separator recorded */
      {"", "C:\\L", ";C:\\L", "", 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    size_t n = strlen(cases[i].path);
    setup_char *p = text(cases[i].path), *f = text(cases[i].folder), *a = text(cases[i].appended);
    int changed = -1;
    size_t kept = setup_path_strip(p, n, f, strlen(cases[i].folder), a, strlen(cases[i].appended), same, &changed);
    CHECK(changed == cases[i].changed && equal(p, kept, cases[i].want), "'%s' less '%s'/'%s': %zu characters kept, changed %d",
          cases[i].path, cases[i].folder, cases[i].appended, kept, changed);
    free(p);
    free(f);
    free(a);
  }
}

int main(void) {
  test_length_and_copy();
  test_reg_text();
  test_entries();
  test_join_strip();
  test_strip_hostile();
  if (failures) return 1;
  printf("setup text: copies, registry data, PATH entries, join and strip with hostile inputs: all held\n");
  return 0;
}
