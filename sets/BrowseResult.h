// What the set browser's modal loop ends with.
#pragma once

enum BrowseResult { BROWSE_CANCEL = 0, BROWSE_OPEN = 1, BROWSE_NEW = 2, BROWSE_REOPEN = 3 };
