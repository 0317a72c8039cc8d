#pragma once

// The Notes class library of this layer, in one include.

#include "platform/notes/lndatetime.h"
#include "platform/notes/lnitem.h"
#include "platform/notes/lnnote.h"
#include "platform/notes/lnsession.h"
#include "platform/notes/lnstatus.h"
#include "platform/notes/lnstring.h"
#include "platform/notes/lnviewfolder.h"
