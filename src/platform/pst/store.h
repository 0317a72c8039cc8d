#pragma once

// The public interface of the PST library: stores, folders, messages being
// written and read back, recipients, attachments, property values and tags,
// named properties, entry ids, compressed RTF, the durability policy and the
// library's Error.
#include "platform/pst/ltp/property.h"
#include "platform/pst/messaging/attachment.h"
#include "platform/pst/messaging/folder.h"
#include "platform/pst/messaging/message.h"
#include "platform/pst/messaging/named_property.h"
#include "platform/pst/messaging/recipient.h"
#include "platform/pst/messaging/rtf_compression.h"
#include "platform/pst/messaging/store.h"
#include "platform/pst/messaging/stored_message.h"
#include "platform/pst/messaging/tags.h"
#include "platform/pst/ndb/durability.h"
#include "platform/pst/pst_error.h"
