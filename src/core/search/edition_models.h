// The search model of each edition: code, volumes, sections, workers, keyword conversions,
// book names and entry texts.
#pragma once

#include <memory>

#include "search/model.h"

namespace pv::search {

// Every model's volumes, section boundaries and colours come from the edition table
// (catalogue/editions.h); the classes hold what differs in behaviour.
class ThaiRoyalSearchModel : public Model {
public:
    using Model::Model;
    std::string Code() const override { return "thai"; }
    std::string NotFoundMessage() const override;

protected:
    // "<div align="center"><h2>text</h2></div>" with the keywords (escaped) in the text.
    std::string NotFound(const std::string& text) const;
    virtual std::string NotFoundText() const;
};

class PaliSiamSearchModel : public ThaiRoyalSearchModel {
public:
    using ThaiRoyalSearchModel::ThaiRoyalSearchModel;
    std::string Code() const override { return "pali"; }
    std::string Keywords() const override;
    std::string ConvertSpecialCharacters(const std::string& text) const override;
    std::unique_ptr<SearchThread> CreateSearchThread(const std::string& keywords, std::vector<int> volumes,
                                                     bool buddhawaj) override;
    std::shared_ptr<DisplayThread> CreateDisplayThread(std::pair<int, int> mark, int current) override;
    std::string GetBookName(int volume) const override;

protected:
    std::string NotFoundText() const override;
};

class PaliSiamNewSearchModel : public PaliSiamSearchModel {
public:
    using PaliSiamSearchModel::PaliSiamSearchModel;
    std::string Code() const override { return "palinew"; }
};

class ThaiDorvanSearchModel : public ThaiRoyalSearchModel {
public:
    using ThaiRoyalSearchModel::ThaiRoyalSearchModel;
    std::string Code() const override { return "thaidv"; }
    bool HasBuddhawaj() const override { return true; }
    std::unique_ptr<SearchThread> CreateSearchThread(const std::string& keywords, std::vector<int> volumes,
                                                     bool buddhawaj) override;

protected:
    std::string NotFoundText() const override;
    std::string GetEntry(int n, int volume, int page) const override;
};

class ThaiMahaMakutSearchModel : public ThaiRoyalSearchModel {
public:
    using ThaiRoyalSearchModel::ThaiRoyalSearchModel;
    std::string Code() const override { return "thaimm"; }

protected:
    std::string NotFoundText() const override;
};

class ThaiMahaChulaSearchModel : public ThaiRoyalSearchModel {
public:
    using ThaiRoyalSearchModel::ThaiRoyalSearchModel;
    std::string Code() const override { return "thaimc"; }

protected:
    std::string NotFoundText() const override;
};

class ThaiMahaChula2SearchModel : public ThaiMahaChulaSearchModel {
public:
    using ThaiMahaChulaSearchModel::ThaiMahaChulaSearchModel;
    std::string Code() const override { return "thaimc2"; }
    std::string GetBookName(int volume) const override;
};

class ThaiSupremeSearchModel : public ThaiRoyalSearchModel {
public:
    using ThaiRoyalSearchModel::ThaiRoyalSearchModel;
    std::string Code() const override { return "thaims"; }

protected:
    std::string NotFoundText() const override;
};

class PaliMahaChulaSearchModel : public ThaiRoyalSearchModel {
public:
    using ThaiRoyalSearchModel::ThaiRoyalSearchModel;
    std::string Code() const override { return "palimc"; }
    std::shared_ptr<DisplayThread> CreateDisplayThread(std::pair<int, int> mark, int current) override;
    std::string GetBookName(int volume) const override;

protected:
    std::string NotFoundText() const override;
};

class ScriptSearchModel : public ThaiRoyalSearchModel {
public:
    using ThaiRoyalSearchModel::ThaiRoyalSearchModel;
    std::string GetBookName(int volume) const override;
};

class RomanScriptSearchModel : public ScriptSearchModel {
public:
    using ScriptSearchModel::ScriptSearchModel;
    std::string Code() const override { return "romanct"; }

protected:
    std::string NotFoundText() const override;
};

// Editions without sections, named by their book names.
class BookSearchModel : public ThaiRoyalSearchModel {
public:
    using ThaiRoyalSearchModel::ThaiRoyalSearchModel;
    bool HasVolumeSelection() const override { return false; }
    std::shared_ptr<DisplayThread> CreateDisplayThread(std::pair<int, int> mark, int current) override;

protected:
    std::string GetEntry(int n, int volume, int page) const override;
};

class ThaiPocketBookSearchModel : public BookSearchModel {
public:
    using BookSearchModel::BookSearchModel;
    std::string Code() const override { return "thaipb"; }
    bool HasBuddhawaj() const override { return true; }
    std::unique_ptr<SearchThread> CreateSearchThread(const std::string& keywords, std::vector<int> volumes,
                                                     bool buddhawaj) override;

protected:
    std::string NotFoundText() const override;
};

class ThaiVinayaSearchModel : public BookSearchModel {
public:
    using BookSearchModel::BookSearchModel;
    std::string Code() const override { return "thaivn"; }
    bool HasBuddhawaj() const override { return true; }
    std::unique_ptr<SearchThread> CreateSearchThread(const std::string& keywords, std::vector<int> volumes,
                                                     bool buddhawaj) override;

protected:
    std::string NotFoundText() const override;
};

class ThaiFiveBooksSearchModel : public BookSearchModel {
public:
    using BookSearchModel::BookSearchModel;
    std::string Code() const override { return "thaibt"; }
    std::string GetBookName(int volume) const override;

protected:
    std::string NotFoundText() const override;
};

class SearchModelCreator {
public:
    // The model of the edition at `index` of the visible language choice; nullptr when none.
    static std::unique_ptr<Model> Create(std::weak_ptr<ModelDelegate> delegate, int index);
    static std::unique_ptr<Model> CreateForCode(std::weak_ptr<ModelDelegate> delegate, const std::string& code);
};

}  // namespace pv::search
