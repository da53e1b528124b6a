// Addresses of the Help menu's web pages.
#include "editor/HelpPages.h"

const char* const kUpdatesPageAddress = "https://lanterra.example.org/";
const char* const kForumIndexAddress = "https://forum.lanterra.example.org/index.html";
const char* const kForumSiteAddress = "https://forum.lanterra.example.org/";
