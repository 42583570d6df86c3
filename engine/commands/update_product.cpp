// update product <product> [<line-of-dev> [<ancestor-version>]]: opens a work
// version on a line, with a copy of the entries of the release it comes from.
#include "base/names/path_parts.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_folder.h"
#include "engine/commands/life_handlers.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"
#include "engine/store/list_claim.h"
#include "engine/store/store_dirs.h"

namespace {

// A work directory this update made goes again, with what was written into
// it, unless the update is kept: nothing would name it, and it would stand
// in the way of the next update of the line.
class NewWorkDirectory {
 public:
  NewWorkDirectory(VersionDirectory& directory, std::string_view product, const CilLocation& place,
                   std::string_view line, const char* context)
      : directory_(directory), product_(product), place_(place), line_(line), context_(context) {}
  ~NewWorkDirectory() {
    if (kept_ || !directory_.Made()) return;
    life_DeleteVersionAttributes(context_, product_, place_, line_);
    cmd_DeleteDirectoryFiles(directory_.Directory(), context_);
    directory_.Remove();
  }
  NewWorkDirectory(const NewWorkDirectory&) = delete;
  NewWorkDirectory& operator=(const NewWorkDirectory&) = delete;
  void Keep() { kept_ = true; }

 private:
  VersionDirectory& directory_;
  std::string product_;
  CilLocation place_;
  std::string line_;
  const char* context_;
  bool kept_ = false;
};

// Whether the folder is someone else's (reported): a file at its list's
// name that is no list, or a list another product or work version keeps.
bool RefusedFolder(const LifeFolder& folder, CilModel& model, const std::string& name, const std::string& line,
                   const std::string& whom, const char* context) {
  if (!folder.NotAList().empty()) {
    msg_ReportF(MSG_ERROR, "%s: can not take the folder of %s: %s is not a version list (%s)", context,
                whom, folder.ListFile(), folder.NotAList());
    return true;
  }
  const std::string keeper = folder.Keeper(nullptr, &model, line);
  if (keeper.empty()) return false;
  const std::string named = line + name;
  msg_ReportF(MSG_ERROR, "%s: illegal name for line of development: %s (its work version's folder %s is %s)",
              context, line, named, keeper);
  return true;
}

}  // namespace

int cmd_UpdateProduct(std::string_view product, std::string_view line_arg,
                      std::string_view ancestor_arg, const char* context) {
  const std::string name(product);
  ProductChange change(context, product);
  if (change.Begin(std::nullopt) != 0) return -1;
  if (change.Load(std::nullopt) != 0) return -1;
  CilModel& model = change.Model();
  const std::string line = cmd_LineOrDefault(line_arg);
  if (cmd_CheckName(context, NameKind::kLine, line_arg, false) != 0) return -1;
  // Products and work versions at one place share its folders: a work
  // folder that is already another's would take over that one's list, and
  // the first write to either would overwrite the other's.
  VersionDirectory directory(change.Place(), line, context);
  const std::string whom = "work version (" + name + ";" + line + ")";
  const LifeFolder folder(directory.Directory());
  if (RefusedFolder(folder, model, name, line, whom, context)) return -1;
  // A folder without a list is no one's: what a user keeps there (files a
  // release left because it does not store them) stays, and is named.
  const std::string held = folder.There() && !folder.HoldsList() ? folder.Held() : std::string();

  // A line already in update state says so, before its work version is
  // looked at as an ancestor.
  if (model.FindVersion(line) == 0) {
    if (model.IsWorkVersion()) {
      msg_ReportF(MSG_ERROR, "%s: product is already in update state: %s", context,
                  name);
    } else {
      msg_ReportF(MSG_ERROR, "%s: version name not unique: %s", context, line);
    }
    return -1;
  }
  std::string ancestor(ancestor_arg);
  if (ancestor.empty() && model.FindLineVersion(line) == 0) ancestor = model.VersionName();
  if (!ancestor.empty()) {
    if (model.FindVersion(ancestor) != 0) {
      msg_ReportF(MSG_ERROR, "%s: unknown version: (%s;%s)", context, name,
                  ancestor);
      return -1;
    }
    if (model.IsPrerelease()) {
      msg_ReportF(MSG_ERROR, "%s: is a prerelease version: %s", context, ancestor);
      return -1;
    }
    if (model.IsWorkVersion()) {
      msg_ReportF(MSG_ERROR, "%s: Ancestor version is a work version: %s", context,
                  ancestor);
      return -1;
    }
    ancestor = model.VersionName();
  }

  // The claim outlives the removal of a folder this update made, so that
  // no other command takes the folder while its files go.
  ListClaim claim(directory.Directory(), whom, context);
  if (folder.HoldsList()) {
    // A list that no product names is taken over; another command may be
    // making it its own right now, and says so in its list only after
    // making it. Under the folder's lock that command is done or has not
    // begun: the folder is looked at again.
    if (claim.Lock() != 0) return -1;
    const LifeFolder again(directory.Directory());
    if (RefusedFolder(again, model, name, line, whom, context)) return -1;
    if (again.HoldsList()) claim.TakesOver();
  }
  if (model.AddVersion(line, ancestor, "", true, true) != 0) return -1;
  if (directory.Create() != 0) {
    msg_ReportF(MSG_ERROR, "%s: can not create directory: %s", context,
                directory.Directory());
    return -1;
  }
  NewWorkDirectory made(directory, product, change.Place(), line, context);
  // The version's list claims the folder before anything else goes into
  // it or the product's list names it: a command that took the folder
  // first keeps it, with whatever it wrote there.
  int claimed = change.SaveVersion(&claim);
  if (claimed == 0) claimed = claim.Confirm();
  if (claimed != 0) {
    if (claimed == -2) made.Keep();
    return -1;
  }
  // A version without its attribute file is no version to hand out: the
  // folder made goes again and the product's list stays as it was.
  if (life_CreateVersionAttributes(context, product, change.Place(), line) != 0) return -1;
  const std::string tmp = path_JoinDir(model.ProductLocation(), "tmp");
  if (cmd_FileAction(context, tmp, FILE_ACTION_MAKE_OPEN_DIRECTORY) != 0) return -1;
  const int saved = change.SaveMain();
  if (saved == 0) made.Keep();
  if (saved == 0 && !held.empty()) {
    msg_ReportF(MSG_WARNING, "%s: %s: taken for work version (%s;%s) with what it holds: %s", context,
                directory.Directory(), name, line, held);
  }
  const int released = change.End();
  return saved != 0 ? saved : released;
}

int cmd_UpdateProductHandler(const CommandArgs& args, const char* name) {
  return cmd_UpdateProduct(ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), name);
}
