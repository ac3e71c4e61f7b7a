// The command table. A new command is one row here (after the others: --help lists them in
// this order), its options in command_options.h, and its run function beside its work in a file
// of its own; see docs/ARCHITECTURE.md, "Adding a command".
#include "cli/command_table.h"

#include "cli/audit_command.h"
#include "cli/command_options.h"
#include "cli/convert_command.h"
#include "cli/info_command.h"
#include "cli/part_commands.h"
#include "cli/patch_arguments.h"
#include "cli/rename_command.h"
#include "cli/zip_command.h"

namespace vornis {
namespace {

// The operands of the commands that work through a list of files: at least one, and no upper
// limit, since Most keeps its default. The name is also what the usage and the help print after
// the command.
constexpr Operands Files{.Name = "FILE...", .Kind = Value::File, .Least = 1};

// The nameless row must stay first: the usage's last line and the help's opening paragraph are
// taken from it. A row holds at most 16 options, and the slots left over keep a null Of, which
// readers skip. The order inside a row matters too: an option marked OrNext (the third field,
// true) must be followed by its alternative, and one without help text by no more than its place
// after the option that names it. Shown::Hidden still means taken; it only keeps the option out of
// the texts and the completion.
constexpr Command Table[] = {
    {.Name = "",
     .Takes = {.Name = "[DIR]", .Kind = Value::Directory, .Most = 1},
     .Summary = "Without a command, browse DIR (the current directory when none is given) on the\n"
                "full screen; --dat and --no-dat before DIR choose what F3 matches against.",
     .Options = {{&DatOption, Shown::Manual},
                 {&NoDatOption, Shown::Manual},
                 {&NoMouseOption},
                 {&ViewOption, Shown::Manual},
                 {&SizeOption, Shown::Manual},
                 {&HelpOption, Shown::Offered},
                 {&VersionOption, Shown::Offered}},
     // A folder may be named "-x" after "--"; an option after DIR is a second DIR.
     .OptionsFirst = true},
    {.Name = "info",
     .Takes = Files,
     .Summary = "what each FILE holds, as the information window shows it",
     .Options = {{&JsonOption},
                 {&RecursiveOption},
                 {&DatOption},
                 {&NoDatOption},
                 {&HelpOption, Shown::Offered}},
     .Run = RunInfoCommand},
    {.Name = "convert",
     .Takes = Files,
     .Summary = "write each image in another copier layout, telling\n"
                "SOURCE -> TARGET for each copy",
     .Options = {{&ToOption},
                 {&ForceOption},
                 {&OutputDirOption},
                 {&RecursiveOption},
                 {&BatchQuietOption, Shown::Usage, true},
                 {&BatchVerboseOption},
                 {&HelpOption, Shown::Offered}},
     .Run = RunConvertCommand},
    {.Name = "rename",
     .Takes = Files,
     .Summary = "rename each FILE the databases know to its matched name",
     .Options = {{&DatOption},
                 {&DryRunOption},
                 {&RecursiveOption},
                 {&NoDatOption, Shown::Hidden},
                 {&HelpOption, Shown::Offered}},
     .Run = RunRenameCommand},
    {.Name = "patch",
     .Takes = {.Name = "IMAGE PATCH...", .Kind = Value::File},
     .Summary = "apply IPS, BPS or UPS patches in order, writing\n"
                "IMAGE's base name + \" (patched)\" + its extension",
     .Options = {{&DatOption},
                 {&NoDatOption},
                 {&HeaderedOption, Shown::Usage, true},
                 {&HeaderlessOption},
                 {&PatchForceOption},
                 {&OutputOption},
                 {&MakeBpsOption, Shown::Offered},
                 {&MakeIpsOption, Shown::Offered},
                 {&HelpOption, Shown::Offered}},
     .OtherForm = "--make-bps|--make-ips ORIGINAL MODIFIED -o PATCH",
     .Run = RunPatchCommand},
    {.Name = "zip",
     .Takes = Files,
     .Summary = "write each image into NAME.zip of its own, the same bytes\n"
                "every time (names sorted, a fixed date, deflate level 9)",
     .Options = {{&RenameOption},
                 {&DatOption},
                 {&NoDatOption, Shown::Hidden},
                 {&ForceOption},
                 {&OutputDirOption},
                 {&HelpOption, Shown::Offered}},
     .Run = RunZipCommand},
    {.Name = "audit",
     .Takes = {.Name = "DIR|FILE...", .Kind = Value::File, .Least = 1},
     .Summary = "hold a collection against its databases: for each,\n"
                "held, bad dumps and unknown files, then the lists",
     .Options = {{&DatOption},
                 {&RecursiveOption},
                 {&AuditJsonOption},
                 {&MissingOption},
                 {&FixdatOption},
                 {&FixdatForceOption},
                 {&ByParentOption},
                 {&PreferOption},
                 {&QuietOption},
                 {&NoDatOption, Shown::Hidden},
                 {&HelpOption, Shown::Offered}},
     .Run = RunAuditCommand},
    {.Name = "join",
     .Takes = {.Name = "PART...", .Kind = Value::File, .Least = 1},
     .Summary = "join a copier's parts (or the first: the others found by\n"
                "their names) into one image, each header checked first",
     .Options = {{&JoinOutputOption}, {&ForceOption}, {&HelpOption, Shown::Offered}},
     .Run = RunJoinCommand},
    {.Name = "split",
     .Takes = Files,
     .Summary = "write each image as a copier's parts, each header set",
     .Options =
         {{&SplitToOption}, {&PartSizeOption}, {&ForceOption}, {&HelpOption, Shown::Offered}},
     .Run = RunSplitCommand},
    {.Name = "fix",
     .Takes = Files,
     .Summary = "write the right checksum and complement into each header",
     .Options = {{&ChecksumOption}, {&FixDryRunOption}, {&HelpOption, Shown::Offered}},
     .Run = RunFixCommand},
};

}  // namespace

// The one way to the table from outside. The result is a view, not a copy, and stays valid for the
// whole run because the array has static storage. It has at least the full-screen row, which
// matters to callers that use front() without a test for an empty table.
CommandTable Commands() {
  // The array turns into a span that carries its length, so a new row is counted without a number
  // to keep in step.
  return Table;
}

}  // namespace vornis
