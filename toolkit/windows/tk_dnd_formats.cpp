// The table of selection targets and data formats, and the process-wide
// state of drags.
#include <array>
#include <string_view>

#include "platform/core/drag_drop.h"
#include "platform/core/message.h"
#include "toolkit/windows/tk_dnd.h"
#include "toolkit/windows/tk_dnd_objects.h"

namespace {

// A target and its format: a standard one, or the registered format of
// that name.
struct TargetRow {
  std::string_view target;
  pw::UINT standard;
  std::string_view formatName;
};

// Searched in this order both ways: "STRING" comes before "TEXT", so
// CF_TEXT reads back as "STRING".
constexpr std::array<TargetRow, 9> kTargets{{
    {"STRING", pw::CF_TEXT, ""},
    {"TEXT", pw::CF_TEXT, ""},
    {"FILE_NAME", pw::CF_HDROP, ""},
    {"TALVRIND_XGML", 0, "Talvrind-ORVAML"},
    {"OLE", 0, "Embedded Object"},
    {"_TALVRIND_PRODUCT", 0, "Talvrind-Product"},
    {"_TALVRIND_DOC_ID", 0, "Talvrind-DocID"},
    {"_TALVRIND_VERSION_ALIAS", 0, "Talvrind-VersionAlias"},
    {"_TALVRIND_PRODUCT_VERSION", 0, "Talvrind-ProductVersion"},
}};

// Registered once at start-up: the formats of the table, the word
// processor's text and the standard formats of embedded objects.
constexpr std::array<std::string_view, 10> kFormatNames{
    "Embedded Object",       "Object Descriptor", "Talvrind-ORVAML",      "Talvrind-SemfrilaR6",
    "Talvrind-Product",      "Talvrind-DocID",    "Talvrind-VersionAlias", "Talvrind-ProductVersion",
    "Link Source",           "Link Source Descriptor"};

std::array<pw::UINT, kFormatNames.size()>& Registered() {
  static std::array<pw::UINT, kFormatNames.size()> formats{};
  return formats;
}

pw::UINT RowFormat(const TargetRow& row) { return row.standard != 0 ? row.standard : dnd_Format(row.formatName); }

}  // namespace

DndState& dnd_State() {
  static DndState state;
  return state;
}

void dnd_SetDropNameLimit(int limit) { dnd_State().dropNameLimit = limit < 1 ? 1 : limit; }

int dnd_DropNameLimit() { return dnd_State().dropNameLimit; }

void dnd_SetDropWaitSeconds(int seconds) {
  // Beyond a day is no limit a person waits for; it also keeps the
  // milliseconds within an int.
  constexpr int kLongest = 86400;
  pw::SetForeignDropWaitMs((seconds < 1 ? 1 : seconds > kLongest ? kLongest : seconds) * 1000);
}

pw::UINT dnd_Format(std::string_view name) {
  for (size_t i = 0; i < kFormatNames.size(); ++i) {
    if (kFormatNames[i] == name) return Registered()[i];
  }
  return 0;
}

int dnd_Initialize(int flag) {
  if (flag != 0) pw::OleInitialize(nullptr);
  // Registered formats are the window layer's, which a reset forgets:
  // registering again answers the same numbers while it keeps them.
  for (size_t i = 0; i < kFormatNames.size(); ++i) {
    Registered()[i] = pw::RegisterClipboardFormatA(std::string(kFormatNames[i]).c_str());
  }
  return 1;
}

std::string dnd_StringTargetName() { return "STRING"; }

pw::UINT dnd_TargetFormat(std::string_view target) {
  for (const TargetRow& row : kTargets) {
    if (row.target == target) return RowFormat(row);
  }
  return 0;
}

std::string dnd_FormatTarget(pw::UINT format) {
  if (format == 0) return "";
  for (const TargetRow& row : kTargets) {
    if (RowFormat(row) == format) return std::string(row.target);
  }
  return "";
}
