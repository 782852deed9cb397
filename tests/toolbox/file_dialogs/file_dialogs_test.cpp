#include "hvml/file_dialogs.h"

#include "harness/host_window.h"
#include "harness/temp_files.h"

#include <dlgs.h>

#include <string>
#include <vector>

namespace hvml {
namespace {

/// Plays the user: notes what the dialog offers, types a path if there is one, and presses a button.
struct User : TempFolder, Started {
  User() { current = this; }

  void Will(int pressed, std::string typed = "") {
    button = pressed;
    path = std::move(typed);
    filters.clear();
    SetTimer(nullptr, 0, 50, Act);
  }

  static void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND dialog = FindWindowA("#32770", nullptr);
    if (!IsWindowVisible(dialog)) return;
    KillTimer(nullptr, timer);

    char text[MAX_PATH];
    current->title.assign(text, GetWindowTextA(dialog, text, sizeof text));
    for (int i = 0; SendDlgItemMessageA(dialog, cmb1, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text)) != CB_ERR; ++i)
      current->filters.append(text).append("|");
    if (!current->path.empty()) SetDlgItemTextA(dialog, edt1, current->path.c_str());
    PostMessageA(dialog, WM_COMMAND, current->button, 0);
  }

  static int16_t Hook(int16_t item, ToolboxWindow dialog, void*) {
    if (dialog) CHECK(GetCurrentPort(nullptr) == AsPort(&dialog->port));
    if (item != kFileNameEdited && item != kFileDialogIdle) current->notices += std::to_string(item) + ' ';
    return item;
  }

  static inline User* current;
  int button;
  std::string path;
  std::string title;
  std::string filters;
  std::string notices;
};

TEST_CASE_FIXTURE(User, "saving answers the full path and the type of its extension") {
  static constexpr PString kPrompt = PString::From("Save the clip");
  for (const auto& [name, type] : {std::pair{"clip.mov", "MooV"_cc}, {"clip", "\?\?\?\?"_cc}}) {
    const TempFile file = File(name);
    FileDialogReply reply;
    Will(IDOK);
    AskFileToSaveSimple(&kPrompt, &file.spec.name, &reply);
    CHECK(title == "Save the clip");
    CHECK(filters == "All Files (*.*)|");
    CHECK((reply.good == 1 && reply.type == type));
    CHECK(reply.file.name.View() == file.path);
  }
}

TEST_CASE_FIXTURE(User, "cancelling clears what the selection had put into the reply") {
  FileDialogReply reply;
  Will(IDCANCEL, File("typed.mov").path);
  AskFileToSaveCustom(nullptr, nullptr, &reply, 0, {}, Hook, nullptr, nullptr, nullptr, nullptr);
  const FileDialogReply cleared = {};
  CHECK(std::memcmp(&reply, &cleared, sizeof reply) == 0);
  CHECK((notices.starts_with("-1 ") && notices.ends_with(" -2 ")));
}

TEST_CASE_FIXTURE(User, "opening offers the known types and tells the hook") {
  const TempFile file = File("voice.wav");
  file.Write("sound");
  const FourCc types[] = {"MooV"_cc, "XYZ "_cc};
  LegacyFileDialogReply legacy;
  Will(IDOK, file.path);
  AskFileToOpenHooked({}, nullptr, nullptr, 2, types, Hook, &legacy, 0, nullptr);
  CHECK(filters == "Halvorine Movies Files (*.mov)|All Files (*.*)|");
  CHECK((legacy.good == 1 && legacy.name.View() == file.path));
  CHECK((notices.starts_with("-1 ") && notices.ends_with(" 7 -2 ")));

  FileDialogReply reply;
  Will(IDCANCEL);
  AskFileToOpenCustom(nullptr, 2, types, &reply, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
  CHECK(filters == "Movie Files|All Files (*.*)|");

  // A list longer than any fixed buffer, and lists that name nothing.
  const std::vector<FourCc> many(60, "WAVE"_cc);
  std::string expected;
  for (size_t i = 0; i < many.size(); ++i) expected += "WAVE Sound Files (*.wav)|";
  Will(IDCANCEL);
  AskFileToOpenCustom(nullptr, many.size(), many.data(), &reply, kLostFileDialog, {}, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
  CHECK(filters == expected + "All Files (*.*)|");
  for (const auto& [count, list] : {std::pair<int16_t, const FourCc*>{0, types}, {-3, types}, {2, nullptr}}) {
    Will(IDCANCEL);
    AskFileToOpenHooked({}, nullptr, nullptr, count, list, nullptr, &legacy, 0, nullptr);
    CHECK(filters == "All Files (*.*)|");
  }
}

TEST_CASE_FIXTURE(User, "a path too long for the reply's name answers no file") {
  const std::string folder = File("").path;
  const std::string path = folder + std::string(258 - folder.size() - 4, 'n') + ".mov";
  REQUIRE(path.size() == 258);
  FileDialogReply reply;
  Will(IDOK, path);
  AskFileToSaveCustom(nullptr, nullptr, &reply, 0, {}, Hook, nullptr, nullptr, nullptr, nullptr);
  const FileDialogReply cleared = {};
  CHECK(std::memcmp(&reply, &cleared, sizeof reply) == 0);
}

}  // namespace
}  // namespace hvml
