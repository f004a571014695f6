#include "about/qtnotice.h"

// Qt's DLLs beside the program; its licences in the folder beside them.
const char* const velstora::QtNotice = " Qt：LGPL-3.0（licenses フォルダー）";
