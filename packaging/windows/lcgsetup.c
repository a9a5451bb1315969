/* The setup's own NSIS plug-in (amd64-unicode): what NSIS's script cannot
 * do safely.
 *
 *   lcgsetup::path_add ROOT FOLDER KEY
 *       Appends FOLDER to the PATH value of ROOT (HKCU: the user's, HKLM: the
 *       system's) unless an entry already names it, and records under ROOT's
 *       KEY (the uninstall entry) what it did: PathEntry (FOLDER),
 *       PathAppended (the text appended: ";FOLDER", or FOLDER alone after a
 *       ';' or into an empty or new value) and PathCreated (1: there was no
 *       value). Pushes the outcome: added, created, present, toolong (the
 *       result would pass the 32767 characters that an environment variable
 *       may hold) or error. A value of any length is read and written whole,
 *       its type (REG_EXPAND_SZ or REG_SZ) and its %VARIABLES% kept; a new
 *       value is REG_EXPAND_SZ. On every outcome but added and created the
 *       value is left byte for byte as it was, and nothing is recorded.
 *   lcgsetup::path_remove ROOT KEY
 *       Undoes path_add by the record under KEY: a value that still ends with
 *       PathAppended loses exactly that text, so it is again what it was
 *       before; otherwise the entries naming PathEntry are taken out with one
 *       separator each (so too when PathAppended is not a text of ours). An
 *       emptied value that path_add created (PathCreated a DWORD of 1) is
 *       deleted. Pushes removed, deleted, absent (no record, or nothing to
 *       take out) or error (also for a PathEntry that is not a text of ours).
 *   lcgsetup::in_use FILE
 *       Pushes 1 when FILE exists and cannot be opened for writing because a
 *       process holds it (a sharing or lock violation: a running program's
 *       own file), else 0. A denial of access is no sign of a running
 *       program: it counts as 0, and the install then fails on that file.
 *   lcgsetup::secure_folder FOLDER PROGRAMFILES
 *       Gives FOLDER and everything in it the rights of Program Files
 *       (SETUP_FOLDER_SDDL: owned by Administrators, full control for SYSTEM
 *       and Administrators, read and execute for Users, nothing inherited),
 *       owners and DACLs replaced, so that no file a user put there stays
 *       that user's. A missing folder (and each missing parent) is created
 *       with those rights already set. A folder inside PROGRAMFILES (by
 *       canonical paths, links resolved) keeps the rights it inherits. Pushes
 *       ok, reparse (the folder, a parent or anything inside is a junction or
 *       a symbolic link: nothing is changed through it) or error.
 *
 * Arguments are taken whole, of any length that NSIS passes; registry values
 * are read as untrusted (type, size and ends checked: a user may have written
 * them). Only kernel32 and advapi32 (and the C library's memory copies) are
 * used; no state is kept between calls. */
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#define _UNICODE
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "setup_text.h"

/* NSIS's plug-in stack and calling convention: every item holds a text of
 * at most string_size characters with its end. */
typedef struct stack_item {
  struct stack_item *next;
  WCHAR text[1];
} stack_item;

static size_t g_string_size = 1024;

static WCHAR *alloc_chars(size_t n) { return (WCHAR *)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n * sizeof(WCHAR)); }
static void free_chars(WCHAR *p) {
  if (p) HeapFree(GetProcessHeap(), 0, p);
}

/* The top item's text, whole, in a fresh buffer (free_chars); NULL when the
 * stack is empty or memory is short. */
static WCHAR *pop_arg(stack_item **top) {
  stack_item *item = *top;
  if (!item) return NULL;
  size_t n = setup_length(item->text, g_string_size);
  WCHAR *out = alloc_chars(n + 1);
  if (out) setup_copy(out, n + 1, item->text, n);
  *top = item->next;
  GlobalFree(item);
  return out;
}

/* Pushes text, which is one of this plug-in's outcomes: never cut short (a
 * text that an item could not hold whole would push "error"). */
static void push_string(stack_item **top, const WCHAR *text) {
  stack_item *item = (stack_item *)GlobalAlloc(GPTR, sizeof(stack_item) + g_string_size * sizeof(WCHAR));
  if (!item) return;
  size_t n = setup_length(text, g_string_size);
  if (!setup_copy(item->text, g_string_size, text, n)) setup_copy(item->text, g_string_size, L"error", 5);
  item->next = *top;
  *top = item;
}

#define PLUGIN(name) \
  __declspec(dllexport) void __cdecl name(HWND parent, int string_size, WCHAR *variables, stack_item **top, void *extra)

static void begin(int string_size) {
  /* NSIS's own sizes are 1024 and 8192; anything else is taken as the least. */
  g_string_size = string_size >= 1024 ? (size_t)string_size : 1024;
}

static int same_name(const WCHAR *a, size_t a_length, const WCHAR *b, size_t b_length) {
  return a_length <= SETUP_MAX_VALUE && b_length <= SETUP_MAX_VALUE &&
         CompareStringOrdinal(a, (int)a_length, b, (int)b_length, TRUE) == CSTR_EQUAL;
}

static const WCHAR ENV_USER[] = L"Environment";
static const WCHAR ENV_MACHINE[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

/* ROOT as NSIS passes it: HKCU or HKLM, nothing else. */
static HKEY root_key(const WCHAR *root) {
  if (!root) return NULL;
  if (lstrcmpW(root, L"HKLM") == 0) return HKEY_LOCAL_MACHINE;
  if (lstrcmpW(root, L"HKCU") == 0) return HKEY_CURRENT_USER;
  return NULL;
}

static HKEY open_env(HKEY root) {
  HKEY key = NULL;
  if (root == HKEY_LOCAL_MACHINE) {
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ENV_MACHINE, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key))
      return NULL;
  } else if (root == HKEY_CURRENT_USER) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, ENV_USER, 0, NULL, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, NULL, &key, NULL))
      return NULL;
  }
  return key;
}

/* The string value NAME (REG_SZ or REG_EXPAND_SZ) of at most max characters
 * into a fresh buffer with room characters beyond its text and end; *length
 * is its length. Returns 0 when there is no value, 1 when read, -1 for
 * anything else: another type, an odd size, a NUL inside the text, longer
 * than max, changed while read, memory short. */
static int read_text(HKEY key, const WCHAR *name, size_t max, size_t room, WCHAR **value, size_t *length,
                     DWORD *type) {
  DWORD bytes = 0;
  *value = NULL;
  *length = 0;
  LONG status = RegQueryValueExW(key, name, NULL, type, NULL, &bytes);
  if (status == ERROR_FILE_NOT_FOUND) return 0;
  if (status != ERROR_SUCCESS || (*type != REG_EXPAND_SZ && *type != REG_SZ)) return -1;
  /* More than a value of max characters with two ends can be is not read. */
  if (bytes > (max + 2) * sizeof(WCHAR)) return -1;
  size_t cap = bytes / sizeof(WCHAR) + 1 + room + 1;
  WCHAR *buffer = alloc_chars(cap);
  if (!buffer) return -1;
  DWORD got = bytes;
  DWORD got_type = 0;
  long n = -1;
  if (RegQueryValueExW(key, name, NULL, &got_type, (BYTE *)buffer, &got) == ERROR_SUCCESS && got <= bytes &&
      got_type == *type)
    n = setup_reg_text(buffer, got, max);
  if (n < 0) {
    free_chars(buffer);
    return -1;
  }
  buffer[n] = 0;
  *value = buffer;
  *length = (size_t)n;
  return 1;
}

static int write_text(HKEY key, const WCHAR *name, const WCHAR *value, size_t length, DWORD type) {
  return RegSetValueExW(key, name, 0, type, (const BYTE *)value, (DWORD)((length + 1) * sizeof(WCHAR))) ==
         ERROR_SUCCESS;
}

/* PathCreated: 1 only for a REG_DWORD of 4 bytes holding 1. */
static int read_created(HKEY key) {
  DWORD type = 0, value = 0, bytes = sizeof(value);
  return RegQueryValueExW(key, L"PathCreated", NULL, &type, (BYTE *)&value, &bytes) == ERROR_SUCCESS &&
         type == REG_DWORD && bytes == sizeof(value) && value == 1;
}

/* Records path_add's change under the uninstall entry. */
static int record(HKEY root, const WCHAR *entry, const WCHAR *folder, size_t folder_length, const WCHAR *appended,
                  size_t appended_length, int created) {
  HKEY key = NULL;
  if (RegCreateKeyExW(root, entry, 0, NULL, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, NULL, &key, NULL)) return 0;
  DWORD one = 1;
  int ok = write_text(key, L"PathEntry", folder, folder_length, REG_SZ) &&
           write_text(key, L"PathAppended", appended, appended_length, REG_SZ) &&
           (!created || RegSetValueExW(key, L"PathCreated", 0, REG_DWORD, (const BYTE *)&one, sizeof(one)) ==
                            ERROR_SUCCESS);
  RegCloseKey(key);
  return ok;
}

PLUGIN(path_add) {
  (void)parent, (void)variables, (void)extra;
  begin(string_size);
  WCHAR *root_name = pop_arg(top), *folder = pop_arg(top), *entry = pop_arg(top);
  const WCHAR *outcome = L"error";
  HKEY root = root_key(root_name);
  HKEY key = open_env(root);
  size_t folder_length = folder ? setup_length(folder, g_string_size) : 0;
  WCHAR *value = NULL, *joined = NULL;
  size_t length = 0;
  DWORD type = REG_EXPAND_SZ;
  if (key && folder_length > 0 && entry && entry[0]) {
    int found = read_text(key, L"Path", SETUP_MAX_VALUE, 0, &value, &length, &type);
    if (found < 0) {
      outcome = L"error";
    } else if (found > 0 && setup_has_entry(value, length, folder, folder_length, same_name)) {
      outcome = L"present";
    } else {
      if (found == 0) type = REG_EXPAND_SZ;
      size_t size = setup_join_size(length, folder_length), total = 0, at = 0;
      joined = alloc_chars(size);
      enum setup_join join =
          joined ? setup_path_join(value ? value : L"", length, folder, folder_length, joined, size, &total, &at)
                 : SETUP_NO_ROOM;
      if (join == SETUP_TOO_LONG) {
        outcome = L"toolong";
      } else if (join == SETUP_JOINED && write_text(key, L"Path", joined, total, type)) {
        if (record(root, entry, folder, folder_length, joined + at, total - at, found == 0)) {
          outcome = found ? L"added" : L"created";
        } else if (found ? write_text(key, L"Path", value, length, type)
                         : RegDeleteValueW(key, L"Path") == ERROR_SUCCESS) {
          /* Not recorded, so not undoable: PATH is as it was. */
          outcome = L"error";
        }
      }
    }
  }
  free_chars(joined);
  free_chars(value);
  if (key) RegCloseKey(key);
  free_chars(root_name);
  free_chars(folder);
  free_chars(entry);
  push_string(top, outcome);
}

PLUGIN(path_remove) {
  (void)parent, (void)variables, (void)extra;
  begin(string_size);
  WCHAR *root_name = pop_arg(top), *entry = pop_arg(top);
  const WCHAR *outcome = L"error";
  HKEY root = root_key(root_name), record_key = NULL, key = NULL;
  WCHAR *folder = NULL, *appended = NULL, *value = NULL;
  size_t folder_length = 0, appended_length = 0, length = 0;
  DWORD type = 0;
  if (root && entry && entry[0] &&
      RegOpenKeyExW(root, entry, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &record_key) == ERROR_SUCCESS) {
    int has_folder = read_text(record_key, L"PathEntry", SETUP_MAX_VALUE, 0, &folder, &folder_length, &type);
    int has_appended = read_text(record_key, L"PathAppended", SETUP_MAX_VALUE, 0, &appended, &appended_length, &type);
    int created = read_created(record_key);
    /* A PathAppended that is no text of ours is not used: the entries
     * naming the folder are taken out instead. */
    if (has_appended < 0) appended_length = 0;
    if (has_folder == 0) {
      outcome = L"absent";
    } else if (has_folder > 0 && folder_length > 0 && (key = open_env(root)) != NULL) {
      int found = read_text(key, L"Path", SETUP_MAX_VALUE, 0, &value, &length, &type);
      if (found == 0) {
        outcome = L"absent";
      } else if (found > 0) {
        int changed = 0;
        size_t kept = setup_path_strip(value, length, folder, folder_length, appended ? appended : L"",
                                       appended_length, same_name, &changed);
        if (!changed) {
          outcome = L"absent";
        } else {
          value[kept] = 0;
          if (kept == 0 && created) {
            outcome = RegDeleteValueW(key, L"Path") == ERROR_SUCCESS ? L"deleted" : L"error";
          } else {
            outcome = write_text(key, L"Path", value, kept, type) ? L"removed" : L"error";
          }
        }
      }
    }
  } else if (root && entry && entry[0]) {
    outcome = L"absent";  /* no uninstall entry, so nothing recorded */
  }
  free_chars(value);
  free_chars(folder);
  free_chars(appended);
  if (key) RegCloseKey(key);
  if (record_key) RegCloseKey(record_key);
  free_chars(root_name);
  free_chars(entry);
  push_string(top, outcome);
}

PLUGIN(in_use) {
  (void)parent, (void)variables, (void)extra;
  begin(string_size);
  WCHAR *file = pop_arg(top);
  const WCHAR *outcome = L"0";
  if (file) {
    HANDLE h = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
    } else {
      DWORD error = GetLastError();
      if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) outcome = L"1";
    }
  }
  free_chars(file);
  push_string(top, outcome);
}

/* Enables a privilege of an elevated administrator's token (held, but off
 * by default), so that a file whose DACL shuts Administrators out can still
 * be taken over. */
static void enable_privilege(const WCHAR *name) {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES tp;
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueW(NULL, name, &tp.Privileges[0].Luid)) AdjustTokenPrivileges(token, FALSE, &tp, 0, NULL, NULL);
  CloseHandle(token);
}

/* A handle on the file or folder itself, never on what a reparse point
 * (a junction, a symbolic link) leads to, with access (CHANGE: also the
 * rights to change its owner and DACL); *attributes are its own. */
enum { READ = FILE_READ_ATTRIBUTES, CHANGE = READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES };
static HANDLE open_object(const WCHAR *path, DWORD access, DWORD *attributes) {
  HANDLE h = CreateFileW(path, access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  BY_HANDLE_FILE_INFORMATION info;
  if (h != INVALID_HANDLE_VALUE && !GetFileInformationByHandle(h, &info)) {
    CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
  if (h != INVALID_HANDLE_VALUE) *attributes = info.dwFileAttributes;
  return h;
}

/* The canonical path of an open file ("C:\..." with every link resolved, as
 * Windows names it), fresh (free_chars), or NULL. */
static WCHAR *final_path(HANDLE h) {
  DWORD n = GetFinalPathNameByHandleW(h, NULL, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  WCHAR *path = n ? alloc_chars(n + 1) : NULL;
  if (path && GetFinalPathNameByHandleW(h, path, n + 1, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) - 1 >= n) {
    free_chars(path);
    return NULL;
  }
  if (path && path[0] == L'\\' && path[1] == L'\\' && path[2] == L'?' && path[3] == L'\\')
    MoveMemory(path, path + 4, (setup_length(path, n + 1) - 4 + 1) * sizeof(WCHAR));
  return path;
}

/* Whether the canonical path a names b, or a folder inside b (inside only). */
static int same_or_inside(const WCHAR *a, const WCHAR *b, int inside) {
  size_t na = setup_length(a, SETUP_MAX_VALUE), nb = setup_length(b, SETUP_MAX_VALUE);
  while (na > 3 && a[na - 1] == L'\\') na--;
  while (nb > 3 && b[nb - 1] == L'\\') nb--;
  if (!inside) return same_name(a, na, b, nb);
  return na > nb + 1 && a[nb] == L'\\' && same_name(a, nb, b, nb);
}

enum plain { PLAIN, PLAIN_MISSING, PLAIN_LINK, PLAIN_ERROR };

/* Whether path is there and is what its name says: no reparse point itself,
 * and its canonical path is its name (no link above it; short 8.3 names in
 * the name are its own). When PLAIN, *h is open on it (open_object). */
static enum plain plain_object(const WCHAR *path, HANDLE *h, DWORD *attributes) {
  *h = open_object(path, READ, attributes);
  if (*h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PLAIN_MISSING : PLAIN_ERROR;
  }
  enum plain state = PLAIN_ERROR;
  WCHAR *canonical = final_path(*h), *long_name = NULL;
  DWORD n = GetLongPathNameW(path, NULL, 0);
  if (n) long_name = alloc_chars(n + 1);
  if (canonical && long_name && GetLongPathNameW(path, long_name, n + 1) - 1 < n)
    state = (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !same_or_inside(canonical, long_name, 0) ? PLAIN_LINK : PLAIN;
  free_chars(canonical);
  free_chars(long_name);
  if (state != PLAIN) {
    CloseHandle(*h);
    *h = INVALID_HANDLE_VALUE;
  }
  return state;
}

enum secured { SECURED, SECURE_REPARSE, SECURE_ERROR };

/* Gives the object open as h, then everything inside it (depth folders
 * deep at most), the rights of sd. A reparse point anywhere stops it: its
 * target is not the setup's to change, nor to install through. */
static enum secured secure_tree(const WCHAR *path, HANDLE h, DWORD attributes, PSID owner, PACL dacl, int depth) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return SECURE_REPARSE;
  if (SetSecurityInfo(h, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                      owner, NULL, dacl, NULL) != ERROR_SUCCESS)
    return SECURE_ERROR;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return SECURED;
  if (depth <= 0) return SECURE_ERROR;
  size_t n = setup_length(path, SETUP_MAX_VALUE);
  WCHAR *pattern = alloc_chars(n + 3);
  if (!pattern) return SECURE_ERROR;
  setup_copy(pattern, n + 3, path, n);
  pattern[n] = L'\\', pattern[n + 1] = L'*', pattern[n + 2] = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileExW(pattern, FindExInfoBasic, &found, FindExSearchNameMatch, NULL, 0);
  free_chars(pattern);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? SECURED : SECURE_ERROR;
  enum secured result = SECURED;
  do {
    const WCHAR *name = found.cFileName;
    size_t m = setup_length(name, MAX_PATH);
    if ((m == 1 && name[0] == L'.') || (m == 2 && name[0] == L'.' && name[1] == L'.')) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      result = SECURE_REPARSE;
      break;
    }
    WCHAR *child = alloc_chars(n + 1 + m + 1);
    if (!child) {
      result = SECURE_ERROR;
      break;
    }
    setup_copy(child, n + 1, path, n);
    child[n] = L'\\';
    setup_copy(child + n + 1, m + 1, name, m);
    DWORD child_attributes = 0;
    HANDLE ch = open_object(child, CHANGE, &child_attributes);
    if (ch == INVALID_HANDLE_VALUE) {
      result = SECURE_ERROR;
    } else {
      result = secure_tree(child, ch, child_attributes, owner, dacl, depth - 1);
      CloseHandle(ch);
    }
    free_chars(child);
  } while (result == SECURED && FindNextFileW(find, &found));
  if (result == SECURED && GetLastError() != ERROR_NO_MORE_FILES) result = SECURE_ERROR;
  FindClose(find);
  return result;
}

/* lcgsetup::secure_folder FOLDER PROGRAMFILES: see the top of this file. */
PLUGIN(secure_folder) {
  (void)parent, (void)variables, (void)extra;
  begin(string_size);
  WCHAR *folder = pop_arg(top), *program_files = pop_arg(top), *full = NULL, *canonical = NULL, *pf = NULL;
  const WCHAR *outcome = L"error";
  PSECURITY_DESCRIPTOR sd = NULL;
  PSID owner = NULL;
  PACL dacl = NULL;
  BOOL present = FALSE, defaulted = FALSE;
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD n = folder ? GetFullPathNameW(folder, 0, NULL, NULL) : 0;
  if (n) full = alloc_chars(n + 1);
  if (!full || GetFullPathNameW(folder, n + 1, full, NULL) >= n + 1 ||
      !(((full[0] | 0x20) >= L'a' && (full[0] | 0x20) <= L'z') && full[1] == L':' && full[2] == L'\\') ||
      !ConvertStringSecurityDescriptorToSecurityDescriptorW(SETUP_FOLDER_SDDL, SDDL_REVISION_1, &sd, NULL) ||
      !GetSecurityDescriptorOwner(sd, &owner, &defaulted) ||
      !GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) || !present)
    goto done;
  enable_privilege(L"SeTakeOwnershipPrivilege");
  enable_privilege(L"SeRestorePrivilege");
  /* Each folder along the way that is there must be what its name says (no
   * junction or symbolic link, itself or above it: nothing is made or
   * changed through one); each that is not is made with the rights already
   * set, never a moment with the parent's (on a drive's root, Authenticated
   * Users may change what is made there). */
  SECURITY_ATTRIBUTES sa = {sizeof(sa), sd, FALSE};
  size_t length = setup_length(full, n + 1);
  while (length > 3 && full[length - 1] == L'\\') full[--length] = 0;
  DWORD attributes = 0;
  for (size_t i = 3; i <= length; i++) {
    if (i < length && full[i] != L'\\') continue;
    WCHAR kept = full[i];
    full[i] = 0;
    enum plain state = plain_object(full, &h, &attributes);
    if (state == PLAIN_MISSING && CreateDirectoryW(full, &sa)) state = plain_object(full, &h, &attributes);
    full[i] = kept;
    if (state == PLAIN_LINK) outcome = L"reparse";
    if (state != PLAIN) goto done;
    if (i == length) canonical = final_path(h);
    CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
  if (!canonical) goto done;
  /* Inside Program Files (by the canonical paths, never by a prefix of the
   * names) the folder has Program Files' own inherited rights. */
  if (program_files) {
    DWORD pf_attributes = 0;
    HANDLE ph = open_object(program_files, READ, &pf_attributes);
    if (ph != INVALID_HANDLE_VALUE) {
      pf = final_path(ph);
      CloseHandle(ph);
    }
    if (pf && same_or_inside(canonical, pf, 1)) {
      outcome = L"ok";
      goto done;
    }
  }
  h = open_object(full, CHANGE, &attributes);
  if (h == INVALID_HANDLE_VALUE) goto done;
  switch (secure_tree(full, h, attributes, owner, dacl, 16)) {
    case SECURED: outcome = L"ok"; break;
    case SECURE_REPARSE: outcome = L"reparse"; break;
    default: break;
  }
done:
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (sd) LocalFree(sd);
  free_chars(pf);
  free_chars(canonical);
  free_chars(full);
  free_chars(program_files);
  free_chars(folder);
  push_string(top, outcome);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance, (void)reason, (void)reserved;
  return TRUE;
}
