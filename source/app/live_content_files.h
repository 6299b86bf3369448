#pragma once

#include <cstddef>
#include <string>

class Application;

// The content folder of live authoring: dat/ in the working directory, laid over the archive, and
// its files (their paths in the archive) with how each asset is loaded again: a model, one of the
// three textures, the sky cube or the music (from where it plays).

// Lays dat/, when there is one, over the archive, so that its files are read in place of the
// archive's; for demo-debug only, before anything is loaded.
void LayContentFolderOverArchive();
bool HasContentFolder();

std::size_t LiveContentFileCount();
const char* LiveContentFilePath(std::size_t index);

// Loads the file's asset again, as the readers now see the file (the folder's, or the archive's
// when the folder has none). Empty when the new one is in use; else the file's path and why it
// could not be, the asset then left as it was.
std::string ReloadLiveContentFile(Application& application, std::size_t index);
