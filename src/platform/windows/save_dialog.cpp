/*
 * Runs one save dialog from creation to result on the calling thread and returns the chosen file
 * system path. Cancelling and a failure to create, show or read the dialog give the same empty
 * result, so the caller cannot tell them apart.
 */
#include "platform/windows/save_dialog.hpp"

#include <windows.h>
#include <shobjidl.h>

#include "platform/windows/com_ptr.hpp"
#include "platform/windows/wide_text.hpp"

namespace quorvelle::windows_host {

std::optional<std::filesystem::path> ShellSaveDialog::ask(const SaveDialogRequest& request, std::stop_token) {
    // Declared before the COM pointers so that it is destroyed after them, once they have let go
    // of their objects.
    ComApartment com;
    ComPtr<IFileSaveDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                                dialog.put_void())))
        return std::nullopt;
    dialog->SetTitle(widen(request.title).c_str());
    dialog->SetFileName(widen(request.suggested_name).c_str());
    std::wstring patterns;
    // Joins the extensions into one pattern list: "pdf" and "png" become "*.pdf;*.png".
    for (const auto& extension : request.filter_extensions)
        patterns += (patterns.empty() ? L"*." : L";*.") + widen(extension);
    // Kept in a variable because the filter holds only raw pointers, which must stay valid through
    // SetFileTypes.
    const std::wstring filter_name = widen(request.filter_name);
    const COMDLG_FILTERSPEC filter{filter_name.c_str(), patterns.c_str()};
    dialog->SetFileTypes(1, &filter);
    if (!request.filter_extensions.empty()) dialog->SetDefaultExtension(widen(request.filter_extensions[0]).c_str());
    // The starting folder; a relative one (".") is taken from the current folder.
    const std::wstring folder = std::filesystem::absolute(request.start_folder).wstring();
    ComPtr<IShellItem> folder_item;
    // A folder that cannot be resolved is not an error; the dialog then opens where the shell
    // chooses.
    if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem, folder_item.put_void())))
        dialog->SetFolder(folder_item.get());
    dialog->SetOptions(FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    if (FAILED(dialog->Show(nullptr))) return std::nullopt;  // cancelled, or no dialog
    ComPtr<IShellItem> chosen;
    if (FAILED(dialog->GetResult(chosen.put()))) return std::nullopt;
    wchar_t* path = nullptr;
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
    std::filesystem::path result(path);
    // The shell allocated the string, so it is freed here, after the path has copied it.
    CoTaskMemFree(path);
    return result;
}

}  // namespace quorvelle::windows_host
