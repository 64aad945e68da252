#ifndef WORDSET_H
#define WORDSET_H

// A fixed set of words, asked about parts of a text without copying them:
// the name rules look up every identifier of a variable name, and a copy
// of each part would cost more than the lookup itself.

#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace WordLookup
{
struct ViewHash
{
    size_t operator()(QStringView word) const { return qHash(word); }
};

// Whether the word begins with the prefix (plain Latin-1 letters); the
// first character is compared before anything is called.
inline bool startsWith(QStringView word, QLatin1String prefix)
{
    const int size = prefix.size();
    if (word.size() < size)
        return false;
    const QChar *data = word.data();
    const char *text = prefix.data();
    for (int i = 0; i < size; ++i) {
        if (data[i].unicode() != uchar(text[i]))
            return false;
    }
    return true;
}
} // namespace WordLookup

// Words with a value each (the flags of a name, or nothing), kept in the
// set's own storage. Most words asked about are not held: a table of the
// first characters and lengths of the words held answers most of them
// before anything is hashed.
template <typename Value>
class WordMap
{
public:
    WordMap() = default;
    // Another value for a word already held is or-ed into its value.
    void insert(const QString &word, Value value)
    {
        const auto it = mMap.find(QStringView(word));
        if (it != mMap.end()) {
            it->second |= value;
            return;
        }
        mStorage.push_back(word);
        // The storage's texts are implicitly shared: a view of the text
        // stays valid when the vector moves its elements.
        mMap.emplace(QStringView(mStorage.back()), value);
        if (word.isEmpty())
            mHoldsEmpty = true;
        else
            mShapes[shapeRow(word)] |= shapeBit(word);
    }
    bool contains(QStringView word) const
    {
        if (word.isEmpty())
            return mHoldsEmpty;
        return mayHold(word) && mMap.find(word) != mMap.end();
    }
    Value value(QStringView word, Value fallback) const
    {
        if (!mayHold(word))
            return fallback;
        const auto it = mMap.find(word);
        return it == mMap.end() ? fallback : it->second;
    }

private:
    // A row per first character below 128 and one for all others; a bit
    // per length below 31 and one for all longer words.
    static int shapeRow(QStringView word) { return qMin<int>(word.front().unicode(), 128); }
    static quint32 shapeBit(QStringView word) { return quint32(1) << qMin(int(word.size()), 31); }
    bool mayHold(QStringView word) const
    {
        if (word.isEmpty())
            return mHoldsEmpty;
        return (mShapes[shapeRow(word)] & shapeBit(word)) != 0;
    }

    std::vector<QString> mStorage;
    std::unordered_map<QStringView, Value, WordLookup::ViewHash> mMap;
    quint32 mShapes[129] = {};
    bool mHoldsEmpty = false;
};

class WordSet
{
public:
    WordSet() = default;
    WordSet(std::initializer_list<const char *> words)
    {
        for (const char *w : words)
            insert(QLatin1String(w));
    }
    void insert(const QString &word) { mWords.insert(word, true); }
    bool contains(QStringView word) const { return mWords.contains(word); }

private:
    WordMap<bool> mWords;
};

#endif // WORDSET_H
