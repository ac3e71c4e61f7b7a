#include "ui/file_browser.h"

namespace vornis {

// Placeholder until the browser lands.
struct FileBrowser::State {};
FileBrowser::FileBrowser() = default;
FileBrowser::~FileBrowser() = default;
void FileBrowser::Create() {}
void FileBrowser::SetMultiSelect(bool) {}
void FileBrowser::LoadDirectory(std::string_view, int) {}
void FileBrowser::SortList(SortOrder) {}
void FileBrowser::SetCaption(std::u32string) {}
void FileBrowser::SetCaption(std::string_view) {}
void FileBrowser::PlaceWindow(int, int, int, int, int) {}
void FileBrowser::SetMoveArea(int, int, int, int) {}
void FileBrowser::Browse() {}
FileEntry FileBrowser::CurrentEntry() const { return {}; }
KeyCode FileBrowser::EndingKey() const { return KeyEsc; }
void FileBrowser::Redraw() {}
void FileBrowser::GoToFirst() {}
void FileBrowser::RemoveWindow() {}
void FileBrowser::Dispose() {}

}  // namespace vornis
