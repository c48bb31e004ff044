#pragma once
// The results table's model over a run's findings, and the filter between
// it and the view. No object per row or cell: a row is a number, and its
// texts are made when the view paints them.

#include <QAbstractItemModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/zbior_uwag.h"

namespace kirsal::ui {

/// "N slowo" in the Polish form for N: `jeden` for 1, `kilka` for 2-4 (but
/// not 12-14, nor 0-1 after them), `wiele` for the rest.
QString odmiana(std::size_t n, const char* jeden, const char* kilka, const char* wiele);

/// "N uwag w M plikach pojazdów", with the Polish plural forms.
QString tekst_licznika(std::size_t uwagi, std::size_t pliki);

/// The kind of a finding in words that say what is wrong and what to do;
/// `kabina` names the cab's model entry.
QString tekst_rodzaju(RodzajUwagi r, int kabina);
/// Which model of the vehicle a finding is about: "kabina N" or "model główny".
QString tekst_dotyczy(int kabina);

/// The kinds the filter offers; both wrong lamp settings are one kind.
enum class RodzajFiltra {
  kWszystkie,
  kBrakModeluGlownego,
  kBrakModeluKabiny,
  kBrakSubmodelu,
  kLampka,
  kBrakWnetrza,  // the simulator's rules: a low-poly interior not found
};

/// Rows in the result file's order. A fault of one model that two or more
/// vehicle files share is one row, at its first finding, that opens to list
/// them; the findings of one vehicle file alone are never a group.
class ModelUwag : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Kolumna { kRodzaj, kPlik, kDotyczy, kModel, kSubmodel, kWpis, kWiersz, kKolumn };
  static constexpr int kIndeksRole = Qt::UserRole;  // qlonglong: the finding, -1 on a group's row

  explicit ModelUwag(QObject* parent = nullptr);

  /// The findings to show (null: none), in the order of the result file.
  void ustaw(std::shared_ptr<const ZbiorUwag> zbior);
  const ZbiorUwag& zbior() const { return *zbior_; }

  /// Sorts the rows by a column's texts, a group's findings among
  /// themselves too; ties keep the result file's order. `kolumna` -1: that order.
  void sortuj(int kolumna, Qt::SortOrder kierunek);

  /// The findings of a row (all of a group's), in the result file's order.
  std::vector<std::size_t> uwagi(const QModelIndex& index) const;
  /// Rows at the top: findings and groups.
  std::size_t wiersze() const { return gora_.size(); }
  /// Row `row` at the top as a group's number, or -1 for a finding's row.
  long grupa(int row) const;
  /// The finding of row `row` at the top, or of row `row` of group `g`.
  std::size_t uwaga(int row, long g = -1) const;
  std::size_t grup() const { return grupy_.size(); }
  const std::vector<std::uint32_t>& uwagi_grupy(std::size_t g) const { return grupy_[g].uwagi; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  static constexpr std::uint32_t kGrupa = 0x80000000u;  // a top row that is a group
  struct Grupa {
    std::vector<std::uint32_t> uwagi;
    std::uint32_t pliki = 0;    // vehicle files among them
    std::uint32_t wiersz = 0;   // its row at the top
    bool jedna_kabina = true;   // all of them about one cab, or all about the main model
    bool jedno_miejsce = true;  // all of them at one line of one file
  };
  QString tekst(std::size_t uwaga, int kolumna) const;
  std::vector<std::uint64_t> rangi(int kolumna) const;

  std::shared_ptr<const ZbiorUwag> zbior_;
  std::vector<std::uint32_t> gora_;  // a finding, or kGrupa | a group
  std::vector<Grupa> grupy_;
};

/// Rows whose findings are of a kind and hold a text in a column, ignoring
/// case; a group's row stays while one of its findings does.
class FiltrUwag : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit FiltrUwag(ModelUwag& model, QObject* parent = nullptr);

  /// Hot: runs at every pause in typing over all the findings
  /// (bench/README.md, the results window).
  void ustaw(RodzajFiltra rodzaj, const QString& tekst);
  /// The findings shown.
  std::size_t pokazane() const { return pokazane_; }
  bool filtruje() const { return filtruje_; }

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  ModelUwag& model_;
  bool filtruje_ = false;
  std::vector<char> uwaga_;  // per finding: shown
  std::vector<char> grupa_;  // per group: one of its findings shown
  std::size_t pokazane_ = 0;
};

}  // namespace kirsal::ui
