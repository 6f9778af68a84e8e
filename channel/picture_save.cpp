/*
 * Derives the save target from the shown picture's extension and the path chosen in the save
 * dialog, then copies the file through the SaveOperations callbacks.
 */
#include "channel/picture_save.h"

std::string PictureExtension(const std::string& picturePath) {
  size_t name = picturePath.find_last_of("\\/");
  size_t dot = picturePath.rfind('.');
  // A dot before the last separator belongs to a folder, so C:\a.b\pic gives "".
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) return "";
  return picturePath.substr(dot);
}

std::string SaveFilterText(const std::string& extension) { return "*" + extension + "|*" + extension + "||)"; }

std::string SaveTargetPath(const std::string& chosenPath, const std::string& extension) {
  // Because of the strict size test, a chosen path equal to the extension itself still gets it
  // appended; an empty extension leaves any non-empty path unchanged.
  bool hasIt = chosenPath.size() > extension.size() &&
               chosenPath.compare(chosenPath.size() - extension.size(), extension.size(), extension) == 0;
  return hasIt ? chosenPath : chosenPath + extension;
}

std::string ReplaceQuestionText(const std::string& path) { return path + "已存在。\n要替换它吗?"; }

std::string SaveFailedQuestionText(const std::string& path, const std::string& reason) {
  return "图片没有保存成功：\n" + path + (reason.empty() ? "" : "\n" + reason) + "\n要另选一个位置保存吗?";
}

SaveResult SavePicture(const std::string& picturePath, const std::string& chosenPath, const SaveOperations& ops) {
  std::string target = SaveTargetPath(chosenPath, PictureExtension(picturePath));
  // Example: picture x\a.png chosen as d\out gives d\out.png; if that exists and the answer is No,
  // nothing is copied.
  if (target != chosenPath && ops.exists(target) && !ops.askReplace(target)) return SaveResult::Cancelled;
  return ops.copy(picturePath, target) ? SaveResult::Saved : SaveResult::Failed;
}
