// The search models of the editions whose search does more than the general model: keyword
// conversions, excerpts, entry texts and book names. Code, volumes, sections, colours, the
// not-found text and the Buddha's-words choice of every edition come from the edition table
// (catalogue/editions.h); an edition without a model of its own searches with the general one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/search/model.h"

namespace pv::search {

// pali, palinew: the search runs on the standard letters; keywords shown in Pali forms.
class PaliSiamSearchModel : public Model {
public:
    using Model::Model;
    std::string Keywords() const override;
    std::string ConvertSpecialCharacters(const std::string& text) const override;
    std::unique_ptr<SearchJob> CreateSearchJob(const std::string& keywords, std::vector<int> volumes,
                                               bool buddhawaj) override;
    std::shared_ptr<ExcerptJob> CreateExcerptJob(std::pair<int, int> mark, int current) override;
};

class ThaiDorvanSearchModel : public Model {
public:
    using Model::Model;

protected:
    std::string GetEntry(int n, int volume, int page) const override;
};

class PaliMahaChulaSearchModel : public Model {
public:
    using Model::Model;
    std::shared_ptr<ExcerptJob> CreateExcerptJob(std::pair<int, int> mark, int current) override;
};

// Book names from the titles of the Roman script edition.
class ScriptSearchModel : public Model {
public:
    using Model::Model;
    std::string GetBookName(int volume) const override;
};

// Editions built from a source of their own (the commentaries), whose databases name their
// volumes: their result lines and the volume dialog show those names.
class OwnBooksSearchModel : public Model {
public:
    OwnBooksSearchModel(const std::string& code, std::weak_ptr<ModelDelegate> delegate, const UserDataPaths& user);
    std::string GetBookName(int volume) const override;

protected:
    std::string GetEntry(int n, int volume, int page) const override;

private:
    std::vector<std::string> names_;  // by volume, from 1
};

// Editions without sections, named by their book names.
class BookSearchModel : public Model {
public:
    using Model::Model;
    bool HasVolumeSelection() const override { return false; }
    std::shared_ptr<ExcerptJob> CreateExcerptJob(std::pair<int, int> mark, int current) override;

protected:
    std::string GetEntry(int n, int volume, int page) const override;
};

class ThaiFiveBooksSearchModel : public BookSearchModel {
public:
    using BookSearchModel::BookSearchModel;
    std::string GetBookName(int volume) const override;
};

class SearchModelCreator {
public:
    // The model of the edition at `index` of the visible language choice; nullptr when none.
    static std::unique_ptr<Model> Create(std::weak_ptr<ModelDelegate> delegate, int index, const UserDataPaths& user);
    // The model of an edition code; nullptr for a code that is unknown or not searched.
    static std::unique_ptr<Model> CreateForCode(std::weak_ptr<ModelDelegate> delegate, const std::string& code,
                                                const UserDataPaths& user);
};

}  // namespace pv::search
