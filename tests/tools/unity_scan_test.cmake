# Checks the scan that decides which files may share a unity batch: each line below, alone at the
# top level of a file, must yield exactly the names listed ("" for none); lines marked ALONE must
# keep their file out of every batch. Run with `cmake -DWORK=<folder> -P unity_scan_test.cmake`.
cmake_minimum_required(VERSION 3.24)
include(${CMAKE_CURRENT_LIST_DIR}/../../tools/cmake/unity.cmake)

set(cases
  "constexpr glm::vec3 kBombImpulse{0.0f, 5.0f, 2.0f}\;|kBombImpulse"
  "constexpr float kStep = CourseRig::kStep\;|kStep"
  "std::map<std::string, std::function<void(Probe&, Collider&)>> reactions\;|reactions"
  "const std::vector<std::pair<int, int>>& table() {|table"
  "static int counter\;|counter"
  "const char* kScene = R\"({|kScene"
  "void expectVec(const glm::vec3& actual, float tolerance = 1e-4f) {|expectVec"
  "Scene* findBall(Scene& scene)\;|findBall"
  "struct WhoCase {|WhoCase"
  "enum class Contact { HeldBall, LooseBall }\;|Contact"
  "class Rig : public EngineHarness {|Rig"
  "using test::obstacles::CourseRig\;|CourseRig=USING"
  "using Clock = std::chrono::steady_clock\;|Clock=USING"
  "namespace fs = std::filesystem\;|fs=USING"
  "void FenceController::onCreated() {|"
  "TEST(FenceTest, TheBallKnocksItOver) {|"
  "GOLAZOR_REGISTER(FenceController) {|"
  "void PrintTo(const WhoCase& c, std::ostream* os) {|"
  "bool operator==(const Key& a, const Key& b) {|"
  "namespace golazor {|"
  "template <typename T>|"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION|ALONE"
  "#undef near|ALONE"
  "using namespace player_scene\;|ALONE")

set(failures 0)
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar REVERSE)
  string(SUBSTRING "${case}" 0 ${bar} line)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${case}" ${bar} -1 expected)
  file(WRITE ${WORK}/case.cpp "// a file\n\n#include <string>\n\n${line}\n    int indented_member = 0;\n")
  golazor_top_level_names(${WORK}/case.cpp names alone)
  if(alone)
    set(got ALONE)
  else()
    set(got "")
    foreach(entry IN LISTS names)
      string(REPLACE "=" ";" entry "${entry}")
      list(GET entry 0 name)
      list(GET entry 1 kind)
      if(NOT kind STREQUAL "decl")
        set(name "${name}=USING")
      endif()
      list(APPEND got ${name})
    endforeach()
  endif()
  if(NOT "${got}" STREQUAL "${expected}")
    message("'${line}': expected '${expected}', found '${got}'")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# Two identical using-declarations may share a batch; two that name different things may not.
file(WRITE ${WORK}/a.cpp "using test::CourseRig;\n")
file(WRITE ${WORK}/b.cpp "using test::CourseRig;\n")
file(WRITE ${WORK}/c.cpp "using test::obstacles::CourseRig;\n")
golazor_top_level_names(${WORK}/a.cpp a alone)
golazor_top_level_names(${WORK}/b.cpp b alone)
golazor_top_level_names(${WORK}/c.cpp c alone)
if(NOT a STREQUAL b OR a STREQUAL c)
  message("using-declarations: '${a}', '${b}', '${c}'")
  math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} scan cases failed")
endif()
