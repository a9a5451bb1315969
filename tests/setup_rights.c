/* Reads file rights back through the Windows API, for the setup's tests
 * under Wine (where no shell command shows an owner or a DACL):
 *   setup_rights check FOLDER
 *       Every object in FOLDER's tree, FOLDER too: its owner and DACL read
 *       back (GetNamedSecurityInfoW) and compared with the all-users rights
 *       (SETUP_FOLDER_SDDL: the same SIDs, the same ACEs in the same order,
 *       the DACL protected). Prints "same" or "differs: SDDL" with each path;
 *       ends with 0 when every one is the same, 1 otherwise.
 *   setup_rights own FILE
 *       Makes FILE a standard user's: owner and full control for Users
 *       (BU), as a file that a student unpacked would be.
 *   setup_rights secure PLUGIN FOLDER PROGRAMFILES
 *       Calls the plug-in's secure_folder as NSIS does, watching the calls it
 *       makes (its imports of SetSecurityInfo, SetNamedSecurityInfoW and
 *       CreateDirectoryW are redirected here first): every folder it makes
 *       must be made with the all-users rights, and every object in FOLDER's
 *       tree afterwards must have been given them (owner Administrators, the
 *       DACL protected and equal). Wine keeps no file ACLs (it maps a DACL to
 *       Unix mode bits and reads back its own), so under Wine this is how the
 *       rights are seen: as the plug-in sets them. Prints the plug-in's
 *       outcome and each object; ends with 0 when the outcome is ok and every
 *       object was secured. */
#define WIN32_LEAN_AND_MEAN
#ifndef UNICODE
#define UNICODE
#endif
#define _UNICODE
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "setup_text.h"

static PSECURITY_DESCRIPTOR g_want;
static PSID g_want_owner;
static PACL g_want_dacl;
static int g_objects, g_differ;

static int same_rights(PSECURITY_DESCRIPTOR sd, PSID owner, PACL dacl) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!owner || !dacl || !EqualSid(owner, g_want_owner) || !GetSecurityDescriptorControl(sd, &control, &revision) ||
      !(control & SE_DACL_PROTECTED) || dacl->AceCount != g_want_dacl->AceCount)
    return 0;
  for (DWORD i = 0; i < dacl->AceCount; i++) {
    ACE_HEADER *got = NULL, *want = NULL;
    if (!GetAce(dacl, i, (void **)&got) || !GetAce(g_want_dacl, i, (void **)&want)) return 0;
    if (got->AceSize != want->AceSize || memcmp(got, want, want->AceSize) != 0) return 0;
  }
  return 1;
}

static void check(const WCHAR *path) {
  PSECURITY_DESCRIPTOR sd = NULL;
  PSID owner = NULL;
  PACL dacl = NULL;
  g_objects++;
  DWORD status = GetNamedSecurityInfoW(path, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &owner, NULL, &dacl, NULL, &sd);
  if (status != ERROR_SUCCESS) {
    wprintf(L"differs: unreadable (error %lu) %ls\n", status, path);
    g_differ++;
    return;
  }
  if (same_rights(sd, owner, dacl)) {
    wprintf(L"same %ls\n", path);
  } else {
    WCHAR *text = NULL;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1,
                                                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text,
                                                         NULL);
    wprintf(L"differs: %ls %ls\n", text ? text : L"?", path);
    LocalFree(text);
    g_differ++;
  }
  LocalFree(sd);
}

static void walk(const WCHAR *folder) {
  check(folder);
  WCHAR pattern[4096];
  if (_snwprintf(pattern, 4096, L"%ls\\*", folder) >= 4096) {
    g_differ++;
    return;
  }
  pattern[4095] = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
    WCHAR child[4096];
    if (_snwprintf(child, 4096, L"%ls\\%ls", folder, found.cFileName) >= 4096) {
      g_differ++;
      continue;
    }
    child[4095] = 0;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      walk(child);
    else
      check(child);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

/* The calls seen: each path given the all-users rights. */
static WCHAR *g_secured[4096];
static int g_secured_count, g_open_dirs;
static DWORD(WINAPI *real_SetSecurityInfo)(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL);
static DWORD(WINAPI *real_SetNamedSecurityInfoW)(LPWSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL,
                                                 PACL);
static BOOL(WINAPI *real_CreateDirectoryW)(LPCWSTR, LPSECURITY_ATTRIBUTES);

static int wanted(SECURITY_INFORMATION info, PSID owner, PACL dacl) {
  SECURITY_INFORMATION all = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
  if ((info & all) != all || !owner || !dacl || !EqualSid(owner, g_want_owner) || dacl->AceCount != g_want_dacl->AceCount)
    return 0;
  for (DWORD i = 0; i < dacl->AceCount; i++) {
    ACE_HEADER *got = NULL, *want = NULL;
    if (!GetAce(dacl, i, (void **)&got) || !GetAce(g_want_dacl, i, (void **)&want) || got->AceSize != want->AceSize ||
        memcmp(got, want, want->AceSize) != 0)
      return 0;
  }
  return 1;
}

static void record(const WCHAR *path) {
  WCHAR full[4096];
  const WCHAR *p = wcsncmp(path, L"\\\\?\\", 4) == 0 ? path + 4 : path;
  if (GetFullPathNameW(p, 4096, full, NULL) >= 4096 || g_secured_count >= 4096) return;
  g_secured[g_secured_count++] = _wcsdup(full);
}

static DWORD WINAPI hook_SetSecurityInfo(HANDLE h, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner,
                                         PSID group, PACL dacl, PACL sacl) {
  DWORD status = real_SetSecurityInfo(h, type, info, owner, group, dacl, sacl);
  WCHAR path[4096];
  DWORD n = GetFinalPathNameByHandleW(h, path, 4096, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (status == ERROR_SUCCESS && n > 0 && n < 4096 && wanted(info, owner, dacl)) record(path);
  return status;
}

static DWORD WINAPI hook_SetNamedSecurityInfoW(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner,
                                               PSID group, PACL dacl, PACL sacl) {
  DWORD status = real_SetNamedSecurityInfoW(name, type, info, owner, group, dacl, sacl);
  if (status == ERROR_SUCCESS && wanted(info, owner, dacl)) record(name);
  return status;
}

static BOOL WINAPI hook_CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES sa) {
  BOOL made = real_CreateDirectoryW(path, sa);
  PSID owner = NULL;
  PACL dacl = NULL;
  BOOL present = FALSE, defaulted = FALSE;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (made) {
    if (sa && sa->lpSecurityDescriptor && GetSecurityDescriptorOwner(sa->lpSecurityDescriptor, &owner, &defaulted) &&
        GetSecurityDescriptorDacl(sa->lpSecurityDescriptor, &present, &dacl, &defaulted) && present &&
        GetSecurityDescriptorControl(sa->lpSecurityDescriptor, &control, &revision) && (control & SE_DACL_PROTECTED) &&
        wanted(OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, owner,
               dacl)) {
      record(path);
    } else {
      wprintf(L"made with the parent's rights: %ls\n", path);
      g_open_dirs++;
    }
  }
  return made;
}

/* Points the module's import of dll!name at hook; the real function in *real. */
static void redirect(HMODULE module, const char *dll, const char *name, void *hook, void **real) {
  BYTE *base = (BYTE *)module;
  IMAGE_NT_HEADERS *nt = (IMAGE_NT_HEADERS *)(base + ((IMAGE_DOS_HEADER *)base)->e_lfanew);
  IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  *real = (void *)GetProcAddress(GetModuleHandleA(dll), name);
  if (!dir.VirtualAddress) return;
  for (IMAGE_IMPORT_DESCRIPTOR *imp = (IMAGE_IMPORT_DESCRIPTOR *)(base + dir.VirtualAddress); imp->Name; imp++) {
    if (_stricmp((const char *)(base + imp->Name), dll) != 0) continue;
    IMAGE_THUNK_DATA *names = (IMAGE_THUNK_DATA *)(base + imp->OriginalFirstThunk);
    IMAGE_THUNK_DATA *slots = (IMAGE_THUNK_DATA *)(base + imp->FirstThunk);
    for (; names->u1.AddressOfData; names++, slots++) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      IMAGE_IMPORT_BY_NAME *by_name = (IMAGE_IMPORT_BY_NAME *)(base + names->u1.AddressOfData);
      if (strcmp((const char *)by_name->Name, name) != 0) continue;
      DWORD old = 0;
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
      slots->u1.Function = (ULONG_PTR)hook;
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
    }
  }
}

static int secured(const WCHAR *path) {
  WCHAR full[4096];
  if (GetFullPathNameW(path, 4096, full, NULL) >= 4096) return 0;
  for (int i = 0; i < g_secured_count; i++)
    if (CompareStringOrdinal(full, -1, g_secured[i], -1, TRUE) == CSTR_EQUAL) return 1;
  return 0;
}

static int g_unsecured;
static void walk_secured(const WCHAR *folder) {
  int ok = secured(folder);
  wprintf(L"%ls %ls\n", ok ? L"secured" : L"not secured", folder);
  g_objects++;
  if (!ok) g_unsecured++;
  WCHAR pattern[4096];
  if (_snwprintf(pattern, 4096, L"%ls\\*", folder) >= 4096) return;
  pattern[4095] = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
    WCHAR child[4096];
    if (_snwprintf(child, 4096, L"%ls\\%ls", folder, found.cFileName) >= 4096) continue;
    child[4095] = 0;
    walk_secured(child);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

typedef struct stack_item {
  struct stack_item *next;
  WCHAR text[1024];
} stack_item;
typedef void(__cdecl *plugin_function)(HWND, int, WCHAR *, stack_item **, void *);

static int secure(const WCHAR *plugin, const WCHAR *folder, const WCHAR *program_files) {
  HMODULE module = LoadLibraryW(plugin);
  plugin_function secure_folder = module ? (plugin_function)(void *)GetProcAddress(module, "secure_folder") : NULL;
  if (!secure_folder) {
    wprintf(L"cannot load secure_folder from %ls\n", plugin);
    return 2;
  }
  redirect(module, "advapi32.dll", "SetSecurityInfo", (void *)hook_SetSecurityInfo, (void **)&real_SetSecurityInfo);
  redirect(module, "advapi32.dll", "SetNamedSecurityInfoW", (void *)hook_SetNamedSecurityInfoW,
           (void **)&real_SetNamedSecurityInfoW);
  redirect(module, "kernel32.dll", "CreateDirectoryW", (void *)hook_CreateDirectoryW, (void **)&real_CreateDirectoryW);
  /* NSIS's stack: the first argument on top. */
  stack_item *top = NULL, *items[2];
  const WCHAR *args[2] = {program_files, folder};
  for (int i = 0; i < 2; i++) {
    items[i] = (stack_item *)GlobalAlloc(GPTR, sizeof(stack_item));
    lstrcpynW(items[i]->text, args[i], 1024);
    items[i]->next = top;
    top = items[i];
  }
  secure_folder(NULL, 1024, NULL, &top, NULL);
  const WCHAR *outcome = top ? top->text : L"(nothing)";
  wprintf(L"secure_folder: %ls\n", outcome);
  int ok = top && wcscmp(top->text, L"ok") == 0;
  walk_secured(folder);
  wprintf(L"%d objects, %d not given the all-users rights, %d folders made with the parent's\n", g_objects,
          g_unsecured, g_open_dirs);
  return ok && g_unsecured == 0 && g_open_dirs == 0 ? 0 : 1;
}

int wmain(int argc, WCHAR **argv) {
  BOOL present = FALSE, defaulted = FALSE;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(SETUP_FOLDER_SDDL, SDDL_REVISION_1, &g_want, NULL) ||
      !GetSecurityDescriptorOwner(g_want, &g_want_owner, &defaulted) ||
      !GetSecurityDescriptorDacl(g_want, &present, &g_want_dacl, &defaulted) || !present)
    return 2;
  if (argc == 5 && wcscmp(argv[1], L"secure") == 0) return secure(argv[2], argv[3], argv[4]);
  if (argc == 3 && wcscmp(argv[1], L"check") == 0) {
    walk(argv[2]);
    wprintf(L"%d objects, %d with other rights\n", g_objects, g_differ);
    return g_objects > 0 && g_differ == 0 ? 0 : 1;
  }
  if (argc == 3 && wcscmp(argv[1], L"own") == 0) {
    PSECURITY_DESCRIPTOR sd = NULL;
    PSID owner = NULL;
    PACL dacl = NULL;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BUD:(A;;FA;;;BU)", SDDL_REVISION_1, &sd, NULL) ||
        !GetSecurityDescriptorOwner(sd, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted))
      return 2;
    DWORD status = SetNamedSecurityInfoW(argv[2], SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                         owner, NULL, dacl, NULL);
    if (status != ERROR_SUCCESS) {
      wprintf(L"cannot give %ls to Users: error %lu\n", argv[2], status);
      return 1;
    }
    return 0;
  }
  fwprintf(stderr, L"usage: setup_rights check FOLDER | own FILE | secure PLUGIN FOLDER PROGRAMFILES\n");
  return 2;
}
