// Lookups by name in property tables of many sizes: every name is found and near misses are
// not, however often the name index grew; listing in name order is unchanged by it.
#include "property_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Distinct names of 2 to 45 bytes, so that both the whole words and the tail of the hash
// are exercised.
std::string NameOf(int index)
{
    return std::to_string(index) + ":" + std::string(static_cast<std::size_t>(index % 37), 'x');
}

int Create(PropertyTable& table, const std::string& name)
{
    return table.CreateProperty(name.c_str(), "0", Velt::IntegerType, false, nullptr, false);
}

class PropertyLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int index = 0; index < Count; ++index) {
            names.push_back(NameOf(index));
            ASSERT_EQ(Create(table, names.back()), Velt::DeviceOk);
            // The first name and the newest stay reachable through every growth.
            ASSERT_NE(table.Find(names.front().c_str()), nullptr) << "after " << names.back();
            ASSERT_NE(table.Find(names.back().c_str()), nullptr);
        }
    }

    static constexpr int Count = 3000;
    PropertyTable table;
    std::vector<std::string> names;
};

TEST_F(PropertyLookup, FindsEveryNameAndNoOther)
{
    const std::set<std::string> known(names.begin(), names.end());
    for (const std::string& name : names) {
        Velt::Property* property = table.Find(name.c_str());
        ASSERT_NE(property, nullptr) << name;
        EXPECT_EQ(table.SetValue(name.c_str(), "5"), Velt::DeviceOk);
        std::string value;
        EXPECT_EQ(table.GetValue(name.c_str(), value), Velt::DeviceOk);
        EXPECT_EQ(value, "5");

        std::string shorter = name.substr(0, name.size() - 1);
        std::string longer = name + "x";
        std::string changed = name;
        changed.back() = changed.back() == 'x' ? 'y' : 'x';
        for (const std::string& miss : {shorter, longer, changed}) {
            if (known.count(miss) == 0) {
                EXPECT_EQ(table.Find(miss.c_str()), nullptr) << miss;
            }
        }
    }
    EXPECT_EQ(table.Find(""), nullptr);
    EXPECT_EQ(table.SetValue("no such name", "1"), Velt::InvalidPropertyName);
}

TEST_F(PropertyLookup, RefusesADuplicateAndKeepsTheCount)
{
    EXPECT_EQ(Create(table, names[Count / 2]), Velt::DuplicateProperty);
    EXPECT_EQ(table.Count(), static_cast<unsigned>(Count));
}

TEST_F(PropertyLookup, ListsInByteOrder)
{
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(table.Count(), sorted.size());
    for (unsigned index = 0; index < table.Count(); ++index) {
        const std::string* name = table.NameAt(index);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(*name, sorted[index]);
    }
}

TEST(EmptyPropertyTable, FindsNothing)
{
    const PropertyTable table;
    EXPECT_EQ(table.Find("Value"), nullptr);
    EXPECT_EQ(table.Find(""), nullptr);
}

} // namespace
