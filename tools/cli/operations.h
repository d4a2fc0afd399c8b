// The operations of the command line's subcommands, each over the models the windows use.
#pragma once

#include "core/userdata/user_data_paths.h"
#include "invocation.h"

namespace pv::cli {

// What a subcommand needs of the catalogue besides --data: the resource tables (each read when
// first used), and --user-dir as the user data folder.
struct CatalogueNeeds {
    bool tables = false;
    bool userDir = false;
};
// Installs the catalogue and returns the user's files it was loaded for: those of --user-dir when
// the subcommand takes it and it is given, else this user's.
UserDataPaths LoadCatalogue(const Invocation& in, CatalogueNeeds needs);

// Reading (reading_commands.cpp).
int RunPage(const Invocation& in);
int RunCompare(const Invocation& in);
// The commentary (--tika: the sub-commentary) pages explaining a root page; from a commentary
// page, the root pages it explains.
int RunCommentary(const Invocation& in);
// The segments of a root page (or of a translation's page) with their Pali and translation.
int RunTranslation(const Invocation& in);
int RunPrintOrSave(const Invocation& in);
// The contents tree of an edition (contents_command.cpp).
int RunContents(const Invocation& in);

// Searching (search_commands.cpp).
int RunSearch(const Invocation& in);
int RunForms(const Invocation& in);
int RunWords(const Invocation& in);
int RunSearchCompare(const Invocation& in);
int RunEditions(const Invocation& in);

// Going to a reference and citing a page (cite_commands.cpp).
int RunGoTo(const Invocation& in);
int RunCite(const Invocation& in);

// Dictionaries (dictionary_commands.cpp).
int RunDict(const Invocation& in);
int RunLookup(const Invocation& in);

// The service addresses (service_commands.cpp).
int RunServices(const Invocation& in);

// Moving data in or out: updates and backups. They need the network and archive libraries, so
// they live in the program pothivan-cli-transfer (transfer_commands.cpp); pothivan-cli hands them
// over to it (transfer_handoff.cpp) and so starts without loading those libraries.
int RunUpdate(const Invocation& in);
int RunBackup(const Invocation& in);

}  // namespace pv::cli
