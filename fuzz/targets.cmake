# The fuzz targets: each is one source file that defines LLVMFuzzerTestOneInput
# over the core library, and a folder of seed inputs.
#
# This file is read in two places:
#  - tests/CMakeLists.txt, in every build (gcc is fine): each target becomes
#    the CTest test fuzz_replay.<name>, which runs the entry point once on every
#    seed input without libFuzzer;
#  - fuzz/CMakeLists.txt, when QUILLORN_FUZZ is on (clang): there
#    QUILLORN_FUZZ_LIBFUZZER is set and each target becomes the libFuzzer
#    binary <name>_fuzzer, which scripts/fuzz.sh runs.
# A new target is one more quillorn_fuzz_target() line at the end.

set(QUILLORN_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(quillorn_fuzz_target name source corpus_dir)
  set(source ${QUILLORN_FUZZ_DIR}/${source})
  set(corpus ${QUILLORN_FUZZ_DIR}/${corpus_dir})
  if(QUILLORN_FUZZ_LIBFUZZER)
    add_executable(${name}_fuzzer ${source})
    target_compile_options(${name}_fuzzer PRIVATE ${QUILLORN_FUZZ_FLAGS})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name}_fuzzer PRIVATE quillorn_core)
    set_property(GLOBAL APPEND PROPERTY QUILLORN_FUZZERS "${name}\t${corpus}\n")
    set_property(GLOBAL APPEND PROPERTY QUILLORN_FUZZER_TARGETS ${name}_fuzzer)
  else()
    add_executable(${name}_replay ${source} ${QUILLORN_FUZZ_DIR}/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE quillorn_core)
    add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${corpus})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS core)
  endif()
endfunction()

quillorn_fuzz_target(profile_parser profile_parser.cpp corpus/profile_parser)
quillorn_fuzz_target(directory_list directory_list.cpp corpus/directory_list)
quillorn_fuzz_target(added_links added_links.cpp corpus/added_links)
quillorn_fuzz_target(layout layout.cpp corpus/layout)
quillorn_fuzz_target(fill_rules fill_rules.cpp corpus/fill_rules)
quillorn_fuzz_target(fill_plan fill_plan.cpp corpus/fill_plan)
quillorn_fuzz_target(submission_log submission_log.cpp corpus/submission_log)
quillorn_fuzz_target(checked_file checked_file.cpp corpus/checked_file)
quillorn_fuzz_target(browser_address browser_address.cpp corpus/browser_address)
quillorn_fuzz_target(listings_file listings_file.cpp corpus/listings_file)
quillorn_fuzz_target(listing_page listing_page.cpp corpus/listing_page)
