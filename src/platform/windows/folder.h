// Entering a folder as the game enters its own at start-up, for Windows' tests as well.
#pragma once

#include "platform/system.h"

#include <string>

// Makes `folder` (UTF-8, as SDL names it) the working directory. Returns nothing when it
// could, else the folder and Windows' reason, with what to do where the path is too long.
FolderFailure enter_folder(const std::string& folder);
