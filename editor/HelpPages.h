// The project's web pages that the Help menu opens in the default browser.
#pragma once

extern const char* const kUpdatesPageAddress;    // home page, where updates are offered
extern const char* const kForumIndexAddress;     // index page of the user forum
extern const char* const kForumSiteAddress;      // main page of the forum's site
