// The script built-ins over site matrices and document metadata; each
// answers a new string tree, empty when a file gives nothing.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/doc/metadata_reader.h"
#include "objects/model/site_matrix.h"
#include "script/running/builtin_registry.h"
#include "script/running/script_application.h"
#include "script/values/string_tree.h"
#include "objects/dispatch/stack_texts.h"
#include "script/values/value_stack.h"

namespace {

// The argument types stand in argument order, so the last one is what Run pops first.
constexpr std::array<TypeCode, 1> kOneText = {TC_STRING};
constexpr std::array<TypeCode, 4> kFourTexts = {TC_STRING, TC_STRING, TC_STRING, TC_STRING};
constexpr std::array<TypeCode, 2> kTextAndList = {TC_STRING, TC_STRINGLIST};

// The result is 2 for a pushed value and 0 for a failed push. The tree is handed over to the
// stack, and an empty one is pushed like a filled one.
int PushTree(ScriptApplication& app, std::unique_ptr<StringTree> tree) {
  return vstack_PushStringTree(app.GetValueStack(), std::move(tree)) != 0 ? 2 : 0;
}

class ReadSiteMatrix final : public BuiltinFunction {
 public:
  ReadSiteMatrix() : BuiltinFunction("ReadSiteMatrix", TC_STRINGTREE, kOneText) {}
  int Run(ScriptApplication& app) override {
    std::vector<std::string> args;
    if (obj_PopTexts(app.GetValueStack(), 1, args) == 0) return 0;
    auto tree = std::make_unique<StringTree>();
    // A file that gives no matrix leaves the tree empty, and the script still gets a value.
    // Missing or wrongly typed arguments, by contrast, fail the call above.
    if (auto matrix = MatrixReader::ReadFile(args[0])) {
      for (const MatrixFolder& folder : matrix->Records()) {
        const std::string base = "/" + folder.name;
        // A node is set just for a flag that holds, so a missing node means no. A slave folder A
        // with access gives /A/Slave and /A/Access, both 1, and a folder with none of the four
        // flags adds nothing to the tree.
        if (folder.IsSlave() != 0) tree->Set(base + "/Slave", "1");
        if (folder.IsMaster() != 0) tree->Set(base + "/Master", "1");
        if (folder.HasAccess() != 0) tree->Set(base + "/Access", "1");
        if (folder.IsPending() != 0) tree->Set(base + "/Pending", "1");
      }
    }
    return PushTree(app, std::move(tree));
  }
};

// Statuses other than new and deleted read as CHANGED, so a status value added later would too.
const char* StatusText(int status) {
  switch (status) {
    case kMatrixNew: return "NEW";
    case kMatrixDeleted: return "DELETED";
    default: return "CHANGED";
  }
}

class DiffSiteMatrix final : public BuiltinFunction {
 public:
  DiffSiteMatrix() : BuiltinFunction("DiffSiteMatrix", TC_STRINGTREE, kFourTexts) {}
  // The two labels are taken and not used.
  int Run(ScriptApplication& app) override {
    std::vector<std::string> args;
    if (obj_PopTexts(app.GetValueStack(), 4, args) == 0) return 0;
    auto tree = std::make_unique<StringTree>();
    // The arguments run label, file, label, file, which puts the files at 1 and 3. A file that
    // gives no matrix reaches Compare as a null pointer.
    auto first = MatrixReader::ReadFile(args[1]);
    auto second = MatrixReader::ReadFile(args[3]);
    NameMap<MatrixDiffEntry> entries;
    // Compare answers 0 on success; another answer leaves the entries unread and the tree empty.
    if (SiteMatrixDiff::Compare(first.get(), second.get(), entries) == 0) {
      for (const MatrixDiffEntry& entry : entries.Records()) {
        const std::string base = "/FolderList/" + entry.name;
        // Status is set for each entry, so a listed folder shows up even when none of the three
        // flags below holds.
        tree->Set(base + "/Status", StatusText(entry.status));
        if (entry.access != 0) tree->Set(base + "/Access", "1");
        if (entry.pending != 0) tree->Set(base + "/Pending", "1");
        if (entry.version_diff != 0) tree->Set(base + "/VersionDiff", "1");
      }
    }
    return PushTree(app, std::move(tree));
  }
};

class ReadMetadata final : public BuiltinFunction {
 public:
  ReadMetadata() : BuiltinFunction("ReadMetadata", TC_STRINGTREE, kTextAndList) {}
  // The list argument is taken and not used.
  int Run(ScriptApplication& app) override {
    std::vector<std::string> unused;
    std::vector<std::string> args;
    // The list is the last argument and lies on top, so it has to come off before the text can be
    // reached.
    if (vstack_PopStringList(app.GetValueStack(), unused) == 0 || obj_PopTexts(app.GetValueStack(), 1, args) == 0) {
      return 0;
    }
    auto tree = std::make_unique<StringTree>();
    NamePairList metadata;
    if (entry_ReadMetadata(args[0], "", "", metadata) == 0) {
      // The list holds the directives last first: set them in document order.
      const auto& pairs = metadata.Pairs();
      // Directives A, B, C in the file arrive as C, B, A; walking from the back sets A first and C
      // last.
      for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) tree->Set("/" + it->name, it->value);
    }
    return PushTree(app, std::move(tree));
  }
};

// A plain function per class, whose address can serve as the maker; it hands out a new object on
// each call.
template <class Builtin>
std::unique_ptr<Symbol> Make() {
  return std::make_unique<Builtin>();
}

}  // namespace

// The names repeat those given to the constructors, so a rename touches both places.
void InstallSiteMatrixBuiltins() {
  SetGeneralBuiltinMaker("ReadSiteMatrix", Make<ReadSiteMatrix>);
  SetGeneralBuiltinMaker("DiffSiteMatrix", Make<DiffSiteMatrix>);
  SetGeneralBuiltinMaker("ReadMetadata", Make<ReadMetadata>);
}
