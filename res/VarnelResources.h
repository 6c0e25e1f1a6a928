// The program's resource table: dialog templates, menu, icon, version.
#pragma once

#include "platform/public/Resources.h"

const ResourceTable& VarnelResources();
