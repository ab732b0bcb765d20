// Where the desktop game reads its data and writes its log and saves.

#include "config/data_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(data_paths, per_user_folder_from_absolute_xdg_data_home_or_home_only)
{
    struct folder_case {
        const char *xdg_data_home;
        const char *home;
        const char *folder;
    };
    const folder_case cases[] = {
        {"/data", "/home/ana", "/data/veltrano"},
        {"/data/", "/home/ana", "/data/veltrano"},
        {nullptr, "/home/ana", "/home/ana/.local/share/veltrano"},
        {"", "/home/ana", "/home/ana/.local/share/veltrano"},
        // A relative XDG_DATA_HOME is to be ignored, and so is a relative HOME.
        {"data", "/home/ana", "/home/ana/.local/share/veltrano"},
        {"../../etc", "/home/ana", "/home/ana/.local/share/veltrano"},
        {nullptr, "home/ana", ""},
        {"data", "", ""},
        {nullptr, nullptr, ""},
        {"/", nullptr, "/veltrano"},
        {nullptr, "/", "/.local/share/veltrano"},
        // Shell characters are just characters of a folder name.
        {"/tmp/$(rm -rf ~); x", nullptr, "/tmp/$(rm -rf ~); x/veltrano"},
    };
    for (const folder_case &c : cases)
        EXPECT_EQ(user_folder_from(c.xdg_data_home, c.home), c.folder)
            << "XDG_DATA_HOME=" << (c.xdg_data_home ? c.xdg_data_home : "(unset)")
            << " HOME=" << (c.home ? c.home : "(unset)");
}

// A scratch folder that goes away with the test.
class scratch_folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/veltrano_paths_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    void write_file(const std::string &path) { std::ofstream(root + "/" + path) << "x"; }
    bool is_folder(const std::string &path)
    {
        struct stat info;
        return stat((root + "/" + path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    std::string root;
};

TEST_F(scratch_folder, installed_data_folder_only_where_it_holds_the_datafile)
{
    ASSERT_TRUE(make_folders(root + "/prefix/bin"));
    ASSERT_TRUE(make_folders(root + "/prefix/share/veltrano"));
    ASSERT_TRUE(make_folders(root + "/build/game"));
    write_file("build/game/veltrano.dat");
    std::string installed_exe = root + "/prefix/bin/veltrano";

    // Data folder without the datafile, then with it.
    EXPECT_EQ(installed_data_folder(installed_exe, "../share/veltrano"), "");
    write_file("prefix/share/veltrano/veltrano.dat");
    EXPECT_EQ(installed_data_folder(installed_exe, "../share/veltrano"), root + "/prefix/share/veltrano");
    EXPECT_EQ(installed_data_folder(installed_exe, root + "/prefix/share/veltrano"), root + "/prefix/share/veltrano");
    // The build's game folder has no installed data folder beside it.
    EXPECT_EQ(installed_data_folder(root + "/build/game/veltrano", "../share/veltrano"), "");
    EXPECT_EQ(installed_data_folder("veltrano", "../share/veltrano"), "");
}

TEST_F(scratch_folder, make_folders_makes_missing_parents_private_and_refuses_a_file_in_the_way)
{
    EXPECT_TRUE(make_folders(root + "/home/.local/share/veltrano"));
    EXPECT_TRUE(is_folder("home/.local/share/veltrano"));
    struct stat info;
    ASSERT_EQ(stat((root + "/home/.local").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Already there: fine.
    EXPECT_TRUE(make_folders(root + "/home/.local/share/veltrano"));
    // A file where a folder should be.
    write_file("home/.local/share/blocked");
    EXPECT_FALSE(make_folders(root + "/home/.local/share/blocked/veltrano"));
    EXPECT_FALSE(make_folders(root + "/home/.local/share/blocked"));
    EXPECT_FALSE(make_folders(""));
}

} // namespace
