/* The setup's own NSIS plug-in (amd64-unicode): what NSIS's script cannot
 * do safely.
 *
 *   lcgsetup::path_add ROOT FOLDER
 *       Appends FOLDER to the PATH value of ROOT (HKCU: the user's, HKLM: the
 *       system's) unless an entry already names it. Pushes the text appended
 *       (";FOLDER", or FOLDER alone after a ';' or into an empty or new
 *       value), then the outcome: added, created (there was no value),
 *       present, toolong (the result would pass the 32767 characters that an
 *       environment variable may hold) or error. A value of any length is
 *       read and written whole, its type (REG_EXPAND_SZ or REG_SZ) and its
 *       %VARIABLES% kept; a new value is REG_EXPAND_SZ. On every outcome but
 *       added and created the value is left byte for byte as it was.
 *   lcgsetup::path_remove ROOT FOLDER APPENDED CREATED
 *       Undoes path_add: a value that still ends with APPENDED loses exactly
 *       that text, so it is again what it was before; otherwise the entries
 *       naming FOLDER are taken out with one separator each. An emptied value
 *       that path_add created (CREATED is 1) is deleted. Pushes removed,
 *       deleted, absent or error.
 *   lcgsetup::in_use FILE
 *       Pushes 1 when FILE exists and cannot be opened for writing because a
 *       process holds it (a running program's own file), else 0.
 *   lcgsetup::secure_folder FOLDER
 *       Gives FOLDER the rights of Program Files: owned by Administrators,
 *       full control for SYSTEM and Administrators, read and execute for
 *       Users, nothing inherited from the parent. Pushes ok or error.
 *
 * Only kernel32 and advapi32 are used; no C runtime state is kept. */
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#define _UNICODE
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

/* NSIS's plug-in stack and calling convention. */
typedef struct stack_item {
  struct stack_item *next;
  WCHAR text[1];
} stack_item;

static int g_string_size = 1024;

static void pop_string(stack_item **top, WCHAR *out) {
  stack_item *item = *top;
  out[0] = 0;
  if (!item) return;
  lstrcpynW(out, item->text, g_string_size);
  *top = item->next;
  GlobalFree(item);
}

static void push_string(stack_item **top, const WCHAR *text) {
  stack_item *item = (stack_item *)GlobalAlloc(GPTR, sizeof(stack_item) + g_string_size * sizeof(WCHAR));
  if (!item) return;
  lstrcpynW(item->text, text, g_string_size);
  item->next = *top;
  *top = item;
}

#define PLUGIN(name) \
  __declspec(dllexport) void __cdecl name(HWND parent, int string_size, WCHAR *variables, stack_item **top, void *extra)

/* An environment variable holds at most 32767 characters with its end. */
enum { MAX_VALUE = 32767 };

static const WCHAR ENV_USER[] = L"Environment";
static const WCHAR ENV_MACHINE[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

static HKEY open_env(const WCHAR *root) {
  HKEY key = NULL;
  if (lstrcmpiW(root, L"HKLM") == 0) {
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ENV_MACHINE, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key))
      return NULL;
  } else if (RegCreateKeyExW(HKEY_CURRENT_USER, ENV_USER, 0, NULL, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, NULL, &key,
                             NULL)) {
    return NULL;
  }
  return key;
}

/* The PATH value into a fresh buffer of room characters beyond its text;
 * *length is its length without the end. Returns 0 when there is no value,
 * 1 when read, -1 on an error (another type, unreadable). */
static int read_path(HKEY key, WCHAR **value, DWORD *length, DWORD *type, DWORD room) {
  DWORD bytes = 0;
  LONG status = RegQueryValueExW(key, L"Path", NULL, type, NULL, &bytes);
  *value = NULL;
  *length = 0;
  if (status == ERROR_FILE_NOT_FOUND) return 0;
  if (status != ERROR_SUCCESS || (*type != REG_EXPAND_SZ && *type != REG_SZ)) return -1;
  /* Room for the text, a missing end and what is to be added. */
  DWORD cap = bytes / sizeof(WCHAR) + 2 + room;
  *value = (WCHAR *)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, cap * sizeof(WCHAR));
  if (!*value) return -1;
  DWORD got = bytes;
  if (RegQueryValueExW(key, L"Path", NULL, type, (BYTE *)*value, &got) != ERROR_SUCCESS || got > bytes) {
    HeapFree(GetProcessHeap(), 0, *value);
    *value = NULL;
    return -1;
  }
  /* The stored text may or may not carry its end. */
  DWORD n = got / sizeof(WCHAR);
  while (n > 0 && (*value)[n - 1] == 0) n--;
  (*value)[n] = 0;
  *length = n;
  return 1;
}

static int write_path(HKEY key, const WCHAR *value, DWORD length, DWORD type) {
  return RegSetValueExW(key, L"Path", 0, type, (const BYTE *)value, (length + 1) * sizeof(WCHAR)) == ERROR_SUCCESS;
}

/* Whether the n characters at s name folder (case aside, as Windows compares
 * file names; a trailing backslash aside). */
static int names_folder(const WCHAR *s, int n, const WCHAR *folder, int folder_length) {
  while (n > 1 && s[n - 1] == L'\\') n--;
  while (folder_length > 1 && folder[folder_length - 1] == L'\\') folder_length--;
  return n == folder_length && CompareStringOrdinal(s, n, folder, folder_length, TRUE) == CSTR_EQUAL;
}

static int has_entry(const WCHAR *value, DWORD length, const WCHAR *folder) {
  int folder_length = lstrlenW(folder);
  DWORD start = 0;
  for (DWORD i = 0; i <= length; i++) {
    if (i == length || value[i] == L';') {
      if (names_folder(value + start, (int)(i - start), folder, folder_length)) return 1;
      start = i + 1;
    }
  }
  return 0;
}

PLUGIN(path_add) {
  WCHAR root[8], folder[1024], appended[1026];
  (void)parent, (void)variables, (void)extra;
  g_string_size = string_size;
  pop_string(top, root);
  pop_string(top, folder);
  appended[0] = 0;
  const WCHAR *outcome = L"error";
  HKEY key = open_env(root);
  DWORD length = 0, type = REG_EXPAND_SZ;
  WCHAR *value = NULL;
  int folder_length = lstrlenW(folder);
  if (key && folder_length > 0) {
    int found = read_path(key, &value, &length, &type, (DWORD)folder_length + 1);
    if (found < 0) {
      outcome = L"error";
    } else if (found > 0 && has_entry(value, length, folder)) {
      outcome = L"present";
    } else {
      if (found == 0) type = REG_EXPAND_SZ;
      if (length > 0 && value[length - 1] != L';') lstrcpyW(appended, L";");
      lstrcatW(appended, folder);
      DWORD added = (DWORD)lstrlenW(appended);
      if (length + added + 1 > MAX_VALUE) {
        outcome = L"toolong";
        appended[0] = 0;
      } else {
        WCHAR empty[1] = {0};
        WCHAR *text = value ? value : empty;
        if (value) {
          lstrcpyW(value + length, appended);
        } else {
          text = appended;
        }
        if (write_path(key, text, length + added, type)) {
          outcome = found ? L"added" : L"created";
        } else {
          appended[0] = 0;
        }
      }
    }
  }
  if (value) HeapFree(GetProcessHeap(), 0, value);
  if (key) RegCloseKey(key);
  push_string(top, appended);
  push_string(top, outcome);
}

PLUGIN(path_remove) {
  WCHAR root[8], folder[1024], appended[1026], created[8];
  (void)parent, (void)variables, (void)extra;
  g_string_size = string_size;
  pop_string(top, root);
  pop_string(top, folder);
  pop_string(top, appended);
  pop_string(top, created);
  const WCHAR *outcome = L"error";
  HKEY key = open_env(root);
  DWORD length = 0, type = 0;
  WCHAR *value = NULL;
  int folder_length = lstrlenW(folder);
  int found = key ? read_path(key, &value, &length, &type, 0) : -1;
  if (found == 0) {
    outcome = L"absent";
  } else if (found > 0 && folder_length > 0) {
    DWORD tail = (DWORD)lstrlenW(appended);
    DWORD kept = length;
    int changed = 0;
    if (tail > 0 && tail <= length && lstrcmpW(value + length - tail, appended) == 0) {
      kept = length - tail;
      changed = 1;
    } else {
      /* PATH has changed since: the entries that name the folder go, the
       * others stay as they are, joined as before. Only ever shorter, so
       * the copy runs in place. */
      DWORD out = 0, start = 0;
      int first = 1;
      for (DWORD i = 0; i <= length; i++) {
        if (i < length && value[i] != L';') continue;
        if (names_folder(value + start, (int)(i - start), folder, folder_length)) {
          changed = 1;
        } else {
          if (!first) value[out++] = L';';
          for (DWORD j = start; j < i; j++) value[out++] = value[j];
          first = 0;
        }
        start = i + 1;
      }
      kept = out;
    }
    if (!changed) {
      outcome = L"absent";
    } else {
      value[kept] = 0;
      if (kept == 0 && lstrcmpW(created, L"1") == 0) {
        outcome = RegDeleteValueW(key, L"Path") == ERROR_SUCCESS ? L"deleted" : L"error";
      } else {
        outcome = write_path(key, value, kept, type) ? L"removed" : L"error";
      }
    }
  }
  if (value) HeapFree(GetProcessHeap(), 0, value);
  if (key) RegCloseKey(key);
  push_string(top, outcome);
}

PLUGIN(in_use) {
  WCHAR file[1024];
  (void)parent, (void)variables, (void)extra;
  g_string_size = string_size;
  pop_string(top, file);
  const WCHAR *outcome = L"0";
  HANDLE h = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
  } else {
    DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED) {
      /* A read-only file is not in use: only a denial that its attribute
       * does not explain counts. */
      DWORD attributes = GetFileAttributesW(file);
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY)) outcome = L"1";
    }
  }
  push_string(top, outcome);
}

PLUGIN(secure_folder) {
  WCHAR folder[1024];
  (void)parent, (void)variables, (void)extra;
  g_string_size = string_size;
  pop_string(top, folder);
  const WCHAR *outcome = L"error";
  PSECURITY_DESCRIPTOR sd = NULL;
  /* Owner Administrators; protected DACL: SYSTEM and Administrators full
   * control, Users read and execute, each for the folder, its subfolders and
   * files. */
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
          L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", SDDL_REVISION_1, &sd, NULL)) {
    PSID owner = NULL;
    PACL dacl = NULL;
    BOOL present = FALSE, defaulted = FALSE;
    if (GetSecurityDescriptorOwner(sd, &owner, &defaulted) &&
        GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) && present &&
        SetNamedSecurityInfoW(folder, SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                  PROTECTED_DACL_SECURITY_INFORMATION,
                              owner, NULL, dacl, NULL) == ERROR_SUCCESS) {
      outcome = L"ok";
    }
    LocalFree(sd);
  }
  push_string(top, outcome);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance, (void)reason, (void)reserved;
  return TRUE;
}
