#pragma once

// Basic types of the Notes class library and C interface of this layer.

#include <cstdint>

using LNINT = std::int32_t;
using LNBOOL = std::int32_t;
using LNSTATUS = std::uint32_t;  // 0 = success; see lnstatus.h
using NOTEID = std::uint32_t;    // 0 = no note
using LNCHARSET = std::int32_t;

// Character set of LNStringTranslate: Unicode (UTF-16 on the wide side).
inline constexpr LNCHARSET LNCHARSET_UNICODE = 0;

// Item types, as LNNote::GetItemType and LNItem::GetType give them.
using LNITEMTYPE = std::uint16_t;
inline constexpr LNITEMTYPE LNITEMTYPE_ERROR = 0;        // no such item
inline constexpr LNITEMTYPE LNITEMTYPE_RICHTEXT = 1;
inline constexpr LNITEMTYPE LNITEMTYPE_HTML = 21;
inline constexpr LNITEMTYPE LNITEMTYPE_MIME_PART = 25;
inline constexpr LNITEMTYPE LNITEMTYPE_RAW = 14;         // uninterpreted bytes
inline constexpr LNITEMTYPE LNITEMTYPE_NUMBERS = 769;
inline constexpr LNITEMTYPE LNITEMTYPE_DATETIMES = 1025;
inline constexpr LNITEMTYPE LNITEMTYPE_TEXT = 1281;

// Note open flags of LNDocument::Open. Only the raw-MIME bit changes what is read:
// with it, a MIME note shows its "Body" as the stored MIME stream (type MIME part);
// without it, as rich text made from the stream's text part. Every other bit is
// accepted and has no effect.
using LNNOTEOPENFLAGS = std::uint32_t;
inline constexpr LNNOTEOPENFLAGS LNNOTEOPENFLAGS_DEFAULT = 0;
inline constexpr LNNOTEOPENFLAGS LNNOTEOPENFLAGS_RAW_RFC822_TEXT = 0x01000000;
inline constexpr LNNOTEOPENFLAGS LNNOTEOPENFLAGS_RAW_MIME = 0x02000000;

// Note ids of view rows that stand for no document (category rows) carry this bit.
inline constexpr NOTEID NOTEID_CATEGORY = 0x80000000u;
