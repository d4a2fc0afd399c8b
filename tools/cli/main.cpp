// pothivan-cli: the command-line front end, for users who script and for checking the data.
//   pothivan-cli page EDITION VOLUME PAGE [--data DIR]
//   pothivan-cli compare EDITION VOLUME PAGE ITEM TARGET [--data DIR]
//   pothivan-cli search EDITION KEYWORDS [--volumes 1,2,...] [--buddhawaj] [--page N] [--data DIR]
// Output: JSON, one object per line, UTF-8. Errors go to standard error with exit code 1
// (2 for wrong usage).
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <wx/init.h>

#include "catalogue/catalogue.h"
#include "catalogue/i18n.h"
#include "read/model.h"
#include "search/edition_models.h"

namespace {

int Usage() {
    std::cerr << "usage: pothivan-cli page EDITION VOLUME PAGE [--data DIR]\n"
                 "       pothivan-cli compare EDITION VOLUME PAGE ITEM TARGET [--data DIR]\n"
                 "       pothivan-cli search EDITION KEYWORDS [--volumes 1,2,...] [--buddhawaj] [--page N]\n"
                 "                           [--data DIR]\n";
    return 2;
}

// Wrong use of the command line: exit code 2, the message names the argument.
class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A whole number given as the argument `name`.
int Number(const std::string& text, const std::string& name) {
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size()) throw UsageError(name + ": not a whole number: '" + text + "'");
    return n;
}

// A number read from an edition database (not given by the user).
int Number(const std::string& text) {
    std::size_t used = 0;
    int n = std::stoi(text, &used);
    if (used != text.size()) throw std::invalid_argument("not a whole number: " + text);
    return n;
}

// The volume argument `name` checked against the edition of `model`.
void CheckVolume(pv::read::Model& model, int volume, const std::string& name) {
    if (model.GetTotalPages(volume) <= 0)
        throw UsageError(name + ": " + model.Code() + " has no volume " + std::to_string(volume));
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    std::vector<std::string> args;
    std::optional<std::string> data, volumes, resultPage;
    bool buddhawaj = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::optional<std::string>* option = a == "--data"      ? &data
                                             : a == "--volumes" ? &volumes
                                             : a == "--page"    ? &resultPage
                                                                : nullptr;
        if (option) {
            if (i + 1 >= argc) {
                std::cerr << "pothivan-cli: " << a << ": needs a value\n";
                return Usage();
            }
            *option = argv[++i];
        } else if (a == "--buddhawaj") {
            buddhawaj = true;
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return Usage();
    try {
        pv::CatalogueOptions options;
        if (data) options.resourcesDir = *data;
        pv::SetCatalogue(pv::Catalogue::Load(options));
        pv::SetUpMessageCatalogue(pv::Cat().RESOURCES_DIR);

        if (args[0] == "page" && args.size() == 4) {
            int volume = Number(args[2], "VOLUME"), page = Number(args[3], "PAGE");
            pv::read::Model model(args[1]);
            int section = model.GetSection(volume, page);
            auto [title, subtitle] = model.GetTitles(volume, section);
            nlohmann::json out = {{"edition", model.Code()},
                                  {"volume", volume},
                                  {"page", page},
                                  {"items", model.GetItems(volume, page)},
                                  {"section", section},
                                  {"formatter", model.GetFormatter(volume, page)},
                                  {"title", title},
                                  {"subtitle", subtitle},
                                  {"text", model.GetPage(volume, page)}};
            std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
            return 0;
        }
        if (args[0] == "compare" && args.size() == 6) {
            int volume = Number(args[2], "VOLUME"), page = Number(args[3], "PAGE"), item = Number(args[4], "ITEM");
            pv::read::Model model(args[1]);
            CheckVolume(model, volume, "VOLUME");
            auto pivot = model.ConvertToPivot(volume, page, item);
            pv::VolumeAndPage target;
            if (pivot.volume != 0) {
                model.SetCode(args[5]);
                target = model.ConvertFromPivot(pivot.volume, pivot.item, pivot.sub);
            } else {
                pv::read::Model check(args[5]);  // an unknown target is still an error
            }
            nlohmann::json out = {{"pivot", {pivot.volume, pivot.item, pivot.sub}},
                                  {"volume", target.volume},
                                  {"page", target.volume ? target.page : 0}};
            std::cout << out.dump() << "\n";
            return 0;
        }
        if (args[0] == "search" && args.size() == 3) {
            auto model = pv::search::SearchModelCreator::CreateForCode({}, args[1]);
            if (!model) throw std::invalid_argument("no search for edition " + args[1]);
            if (volumes) {
                model->Mode = pv::MODE_CUSTOM;
                const std::string& list = *volumes;
                const int count = int(model->Volumes.size());
                for (std::size_t start = 0;;) {
                    auto comma = list.find(',', start);
                    int volume = Number(list.substr(start, comma == std::string::npos ? comma : comma - start),
                                        "--volumes");
                    if (volume < 1 || volume > count)
                        throw UsageError("--volumes: " + args[1] + " has volumes 1 to " + std::to_string(count) +
                                         ", not " + std::to_string(volume));
                    model->SelectedVolumes.push_back(volume - 1);
                    if (comma == std::string::npos) break;
                    start = comma + 1;
                }
            }
            std::optional<int> page;
            if (resultPage) page = Number(*resultPage, "--page");
            model->StartNewSearch(args[2]);
            auto worker = model->MakeWorker(args[2], buddhawaj && model->HasBuddhawaj());
            model->Results = worker->Run();
            if (page && (*page < 1 || *page > model->GetPages()))
                throw UsageError("--page: no result page " + *resultPage + " (" + std::to_string(model->GetPages()) +
                                 " pages)");
            std::cout << nlohmann::json{{"results", model->Results.size()}}.dump() << "\n";
            int number = 0;
            for (const auto& r : model->Results) {
                std::vector<int> items;
                std::istringstream words(r.items);
                std::string word;
                while (words >> word) items.push_back(Number(word));
                std::cout << nlohmann::json{{"number", ++number}, {"volume", Number(r.volume)},
                                            {"page", Number(r.page)}, {"items", items}}.dump()
                          << "\n";
            }
            if (page) {
                model->DisplayNow(*page);
                std::cout << model->MakeHtmlResults(*page) << "\n";
            }
            return 0;
        }
    } catch (const UsageError& e) {
        std::cerr << "pothivan-cli: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "pothivan-cli: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
