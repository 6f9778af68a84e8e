// Saving the shown picture under a name the user chooses: the extension rules,
// the save dialog's filter and the replace question.
#pragma once

#include <functional>
#include <string>

// The picture's extension with its dot (".png"); "" when its file name has no dot.
std::string PictureExtension(const std::string& picturePath);

// The save dialog's filter text "*%s|*%s||)" (the description and the pattern
// are both "*" and the extension).
std::string SaveFilterText(const std::string& extension);

// The path the picture is saved under: the chosen path, with the extension
// appended unless it already ends with it (exact comparison, case counts).
std::string SaveTargetPath(const std::string& chosenPath, const std::string& extension);

// The replace question "%s已存在。\n要替换它吗?" (caption "另存为").
std::string ReplaceQuestionText(const std::string& path);
inline constexpr char kReplaceQuestionCaption[] = "另存为";

// When the picture could not be saved: the path, the system's reason and the
// offer to choose another place (caption "Zunpa", Yes/No).
std::string SaveFailedQuestionText(const std::string& path, const std::string& reason);

enum class SaveResult { Saved, Cancelled, Failed };

// What saving needs from the platform.
struct SaveOperations {
  std::function<bool(const std::string& path)> exists;
  // Copies the file, replacing an existing one.
  std::function<bool(const std::string& from, const std::string& to)> copy;
  // The replace question; true for Yes.
  std::function<bool(const std::string& path)> askReplace;
};

// Saves the picture under the chosen path. The question is asked only when
// the extension was appended and that name exists (the save dialog itself
// asks about the name the user typed).
SaveResult SavePicture(const std::string& picturePath, const std::string& chosenPath, const SaveOperations& ops);
