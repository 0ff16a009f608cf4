// Removes the project folders the tests of this process wrote.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class RemoveProjects : public ::testing::Environment {
 public:
  void TearDown() override {
    namespace fs = std::filesystem;
    // The underscore belongs to the suffix: process 123 removes cenflow_test_a_123 but leaves
    // cenflow_test_a_4123 to the process that wrote it.
    const std::string suffix = "_" + std::to_string(::getpid());
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("cenflow_test_", 0) == 0 && name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        fs::remove_all(e.path(), ec);
    }
  }
};

// Registered during static initialization, before the tests run; googletest takes ownership of the
// object and deletes it.
const auto* const kRemoveProjects = ::testing::AddGlobalTestEnvironment(new RemoveProjects);

}  // namespace
