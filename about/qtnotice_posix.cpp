#include "about/qtnotice.h"

// The system's Qt; the package's copyright file says where its licence is.
const char* const velstora::QtNotice = " Qt：LGPL-3.0（copyright ファイル）";
