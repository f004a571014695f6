#include "components/zebbkup.h"

TZebBackUpFile::TZebBackUpFile(TComponent* AOwner) : TComponent(AOwner) {}
