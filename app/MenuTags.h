#pragma once

namespace tov {

// Tags of the menu bar's items, kept as each action's data; the titling reads only these.
enum MenuTag : int {
    kMenuTagAbout = 1,
    kMenuTagServices = 2,
    kMenuTagHide = 3,
    kMenuTagHideOthers = 4,
    kMenuTagShowAll = 5,
    kMenuTagQuit = 6,
    // Top-level items above this tag are the Window menu.
    kMenuTagLastApplicationMenu = 99,
    kMenuTagWindow = 100,
    kMenuTagMinimize = 101,
    kMenuTagZoom = 102,
    kMenuTagBringAllToFront = 103,
    kMenuTagUpdateHistory = 110,
};

} // namespace tov
