// The active skin's layout file ("config.xml") and its loading.
#pragma once

#include <string>

// Loads "config.xml" of the skin folder into the program-wide reader. On
// failure tells the user ("加载皮肤失败！"), logs and closes the main window.
bool LoadSkinLayout(const std::string& skinFolder);
