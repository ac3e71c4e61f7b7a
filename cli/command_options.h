/*
 * Constant descriptions of the program's options: how each is spelled, what value it takes and
 * what the help says of it. The rows of the command table point to these objects, and the usage,
 * the help and the completion read their fields. An option is known by its address, not by its
 * spelling, so --force or --json may be described by several objects, one for each meaning. A row
 * must therefore point to the object whose help fits its command.
 */
#pragma once
// The options of the command table, each once; a row of the table names the ones its command
// takes. A run function asks its CommandArgs about them by the same names.

#include "cli/command_types.h"

namespace vornis {

// Alone keeps it out of the rows' own lists in the help, and puts it on the usage's last line,
// which is made from the first row.
inline constexpr Option HelpOption{
    .Short = 'h', .Long = "help", .Alone = true, .Help = "this text"};
// Only the full-screen row takes this one. Without Alone it would count as that row's own option
// and be described under the opening paragraph, not among the shared options at the end.
inline constexpr Option VersionOption{
    .Short = 'V', .Long = "version", .Alone = true, .Help = "the program's version"};
// Spelled::Short makes the usage say "[-r]"; the help still shows "-r, --recursive".
inline constexpr Option RecursiveOption{.Short = 'r',
                                        .Long = "recursive",
                                        .InUsage = Spelled::Short,
                                        .Help = "a FILE that is a folder: every image under it"};
// Repeats lets several databases be named, and the usage shows it as "[--dat PATH]...". The line
// break in the help text is kept, its second line starting at the help's column.
inline constexpr Option DatOption{.Long = "dat",
                                  .Takes = Value::File,
                                  .ValueName = "PATH",
                                  .Repeats = true,
                                  .Help =
                                      "match against PATH (a database, or a folder of them)\n"
                                      "instead of ~/.local/share/vornis/dat/ and the MAME lists"};
// Takes is left at None, so this is a switch. The rows of rename, zip and audit take it as Hidden,
// for the command to refuse it with a reason.
inline constexpr Option NoDatOption{.Long = "no-dat", .Help = "match against no database"};

// The full-screen program's.
inline constexpr Option NoMouseOption{.Long = "no-mouse",
                                      .Help = "leave the terminal's mouse reporting off"};
// The usage and the completion read Choices, the help's label reads ValueName: "--view
// long|columns" in the manual's synopsis, "--view VIEW" in the help.
inline constexpr Option ViewOption{
    .Long = "view",
    .Takes = Value::Choice,
    .ValueName = "VIEW",
    .Choices = "long|columns",
    .Help = "start in VIEW, long (names) or columns, whatever was kept"};
// A choice of one word. ValueName repeats it so that the help's label shows the very word to type.
inline constexpr Option SizeOption{.Long = "size",
                                   .Takes = Value::Choice,
                                   .ValueName = "80x25",
                                   .Choices = "80x25",
                                   .Help = "keep the designed 80 x 25 screen in a larger terminal"};

// info's.
inline constexpr Option JsonOption{.Long = "json", .Help = "one JSON array, one object per FILE"};

// convert's.
inline constexpr Option ToOption{.Short = 't',
                                 .Long = "to",
                                 .Takes = Value::Choice,
                                 .ValueName = "LAYOUT",
                                 // The copier-layout table's targets, in its order
                                 // (cart/copier_layout.h; a test holds the two together).
                                 .Choices = "smc|swc|fig|gd3|ufo|mgd|rom|sfc",
                                 .Required = true,
                                 .Help =
                                     "smc (Super Magicom, 512-byte header), mgd (Multi Game\n"
                                     "Doctor) or rom (Binary Image), the last two headerless;\n"
                                     "swc (Super Wild Card), fig (Pro Fighter), gd3 (Game\n"
                                     "Doctor SF3) or ufo (Super UFO), each with its copier's\n"
                                     "header, HiROM interleaved for gd3 and ufo;\n"
                                     "sfc: headerless, named NAME.SFC"};
// Shared by convert, zip, join and split, so the help describes it once, after the commands. The
// wording has to fit all four; patch and audit have a --force of their own.
inline constexpr Option ForceOption{
    .Short = 'f', .Long = "force", .Help = "replace a file that already has the target's name"};
// A batch's lines (BatchSummary): the sum comes last either way.
inline constexpr Option BatchQuietOption{
    .Short = 'q', .Long = "quiet", .Help = "no line for each file: what failed, and the sum"};
// The convert row puts it right after BatchQuietOption, which is marked OrNext there: the usage
// shows "[--quiet|--verbose]".
inline constexpr Option BatchVerboseOption{
    .Short = 'v', .Long = "verbose", .Help = "also a line for each file passed over"};
// Value::Directory makes the completion offer folders only, and end the long name with "=".
inline constexpr Option OutputDirOption{
    .Short = 'o',
    .Long = "output-dir",
    .Takes = Value::Directory,
    .ValueName = "DIR",
    .Help = "write the copies into DIR instead of next to each FILE"};

// rename's.
inline constexpr Option DryRunOption{.Short = 'n',
                                     .Long = "dry-run",
                                     .InUsage = Spelled::Both,
                                     .Help = "print what would be renamed and change nothing"};

// audit's.
inline constexpr Option AuditJsonOption{.Long = "json",
                                        .Help = "also: audit's report as one JSON document"};
inline constexpr Option MissingOption{.Long = "missing", .Help = "list the entries not held"};
// The value is the file to write, while --dat names what is read. Both are Value::File, so both
// are completed with file names.
inline constexpr Option FixdatOption{.Long = "fixdat",
                                     .Takes = Value::File,
                                     .ValueName = "OUT",
                                     .Help = "write a DAT of the entries not held to OUT"};
// Apart from ForceOption because --force means something narrower for audit. Only audit's row
// points here, so this text stands under that command.
inline constexpr Option FixdatForceOption{
    .Short = 'f', .Long = "force", .Help = "also: --fixdat may replace a file named OUT"};
inline constexpr Option ByParentOption{.Long = "by-parent", .Help = "group the entries by parent"};
// Value::Text: the regions are free text, so the completion has no words to offer and adds no "="
// to the name.
inline constexpr Option PreferOption{
    .Long = "prefer",
    .Takes = Value::Text,
    .ValueName = "REGIONS",
    .Help = "name the file each group keeps, REGIONS (USA,Europe) first"};
// Not BatchQuietOption: here only the progress line goes, and the usage says "[-q]" instead of the
// long name.
inline constexpr Option QuietOption{.Short = 'q',
                                    .Long = "quiet",
                                    .InUsage = Spelled::Short,
                                    .Help = "no progress line on the terminal"};

// patch's.
inline constexpr Option HeaderedOption{
    .Long = "headered", .Help = "the IPS was made for an image with a copier header"};
// The other half of the pair with HeaderedOption. The two must stay neighbours in patch's row,
// since OrNext joins an option to the one that follows it.
inline constexpr Option HeaderlessOption{.Long = "headerless",
                                         .Help = "the IPS was made for an image without one"};
inline constexpr Option PatchForceOption{
    .Short = 'f', .Long = "force", .Help = "also: apply a BPS or UPS whose CRC-32s disagree"};
// Not Required: without it the result is named after IMAGE, with " (patched)" added.
inline constexpr Option OutputOption{.Short = 'o',
                                     .Long = "output",
                                     .Takes = Value::File,
                                     .ValueName = "OUT",
                                     .InUsage = Spelled::Short,
                                     .Help = "the result's (or the made patch's) name"};
// Its help label also names --make-ips: "    --make-bps, --make-ips" is 26 characters, 28 with the
// indent, which is past column 24, so the text follows after two blanks.
inline constexpr Option MakeBpsOption{.Long = "make-bps",
                                      .Help = "make a patch of ORIGINAL and MODIFIED instead"};
// With an empty Help it has no line of its own, so it must directly follow MakeBpsOption in the
// row; elsewhere another option's line would name it.
inline constexpr Option MakeIpsOption{.Long = "make-ips"};  // on --make-bps's line

// join's, split's and fix's.
inline constexpr Option JoinOutputOption{.Short = 'o',
                                         .Long = "output",
                                         .Takes = Value::File,
                                         .ValueName = "OUT",
                                         .InUsage = Spelled::Short,
                                         .Help =
                                             "the joined image's name (else the set's name "
                                             "with its layout's extension)"};
// Fewer layouts than convert's --to, hence an object of its own. Required leaves the brackets off
// in the usage: "--to smc|swc|fig|gd3".
inline constexpr Option SplitToOption{.Short = 't',
                                      .Long = "to",
                                      .Takes = Value::Choice,
                                      .ValueName = "LAYOUT",
                                      .Choices = "smc|swc|fig|gd3",
                                      .Required = true,
                                      .Help =
                                          "the copier whose parts to write: NAME.1, NAME.2 ...\n"
                                          "(smc, swc, fig) or SFnnIDxA.078, B ... (gd3)"};
// A choice of words rather than a number, so the sizes can be listed in the usage and completed.
inline constexpr Option PartSizeOption{.Long = "part-size",
                                       .Takes = Value::Choice,
                                       .ValueName = "MBIT",
                                       .Choices = "4|8|12|16|32",
                                       .Help = "each part's size in Mbit (8 unless given)"};
// A switch that is Required: fix has to be told what to put right, and the usage shows
// "--checksum" without brackets.
inline constexpr Option ChecksumOption{
    .Long = "checksum",
    .Required = true,
    .Help = "write the image's right checksum and complement into its header"};
// Worded for fix, and separate from rename's DryRunOption, so each command describes its own in
// the help.
inline constexpr Option FixDryRunOption{.Short = 'n',
                                        .Long = "dry-run",
                                        .InUsage = Spelled::Both,
                                        .Help = "say what would change and change nothing"};

// zip's.
inline constexpr Option RenameOption{
    .Long = "rename", .Help = "name each zip and its image after the database's match"};

}  // namespace vornis
