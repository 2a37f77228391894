#pragma once
// One entry of a recipe translation table: the library transformation a
// recipe's operation name stands for and the parameter keys its arguments
// fill, first argument first.
//
//   _recipe_translator_item tint("toning", {"toning.e", "toning.f"});
//   tint.get_parameters_order();   // "toning.e", "toning.f"
//
// A key may be empty: the argument in its place then goes into the command
// under an empty key.

#include <QString>
#include <QVector>

class _recipe_translator_item {
public:
    _recipe_translator_item();
    explicit _recipe_translator_item(const QString& name);
    _recipe_translator_item(const QString& name, const QVector<QString>& order);
    _recipe_translator_item(const _recipe_translator_item& other);
    _recipe_translator_item& operator=(const _recipe_translator_item& other);
    virtual ~_recipe_translator_item();

    QString get_name() const;
    void set_name(const QString& name);

    QVector<QString> get_parameters_order() const;
    void push_back(const QString& key);

    // Empty name, no keys.
    void clear();

private:
    QVector<QString> m_order;
    QString m_name;
};
