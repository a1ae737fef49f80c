# Unity builds by folder. The files of one folder are compiled together, a few at a time, so the
# headers and templates they share (the JSON library, the registry, the scene tree) are compiled
# once per batch rather than once per file.
#
# Files of one batch see each other's file-local names (anonymous namespaces, `static`), their
# using-directives and their macros. So that no file has to know its neighbours, each folder is
# scanned when the build is configured: two files that share a top-level name (two
# `kBombImpulse`s, or two `load()` helpers that would overload each other) never share a batch,
# and a file that defines a macro or uses a whole namespace at its top level is compiled on its
# own. The scan reads the declarations at the start of a line, as clang-format leaves every
# top-level one; it may keep apart two files that could have shared a batch, never the other way
# round. Every scanned file is a dependency of the configuration, so an edit that adds such a name
# is seen by the next build.

option(GOLAZOR_UNITY "Compile the files of each folder together, a few at a time" ON)
set(GOLAZOR_UNITY_BATCH 8 CACHE STRING "Files of one folder compiled together in a unity build")

# Top-level names declared by `source`, as NAME=KIND entries: KIND is a hash of the line for a
# using-declaration or an alias (two identical ones do not clash) and "decl" for anything else.
# `alone` is set when the file must be compiled on its own whatever its names.
function(golazor_top_level_names source out_names out_alone)
  file(STRINGS ${source} lines REGEX "^([A-Za-z_]|#[ \t]*(define|undef))")
  set(names)
  set(alone OFF)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line MATCHES "^#" OR line MATCHES "^using namespace ")
      set(alone ON)
    elseif(line MATCHES "^(namespace|template|extern|static_assert|typedef)( |\\(|$)"
           OR line MATCHES "^[A-Z][A-Z0-9_]*\\(")
      # Namespaces, templates' heads, macro calls (TEST, GOLAZOR_REGISTER) whose names are unique
      # by construction. An alias `namespace fs = ...` counts below.
      if(line MATCHES "^namespace ([A-Za-z_][A-Za-z0-9_]*) =")
        string(MD5 kind "${line}")
        list(APPEND names "${CMAKE_MATCH_1}=${kind}")
      endif()
    elseif(line MATCHES "^using ([A-Za-z_][A-Za-z0-9_]*) =")
      string(MD5 kind "${line}")
      list(APPEND names "${CMAKE_MATCH_1}=${kind}")
    elseif(line MATCHES "^using [^=]*::([A-Za-z_][A-Za-z0-9_]*)[^A-Za-z0-9_:]*$")
      string(MD5 kind "${line}")
      list(APPEND names "${CMAKE_MATCH_1}=${kind}")
    elseif(line MATCHES "^(struct|class|enum|union)( class| struct)? ([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names "${CMAKE_MATCH_3}=decl")
    else()
      # A function or a variable: the last name before its parameters or its value. A qualified
      # name (a member's definition) belongs to a class and cannot clash.
      # Template arguments go first: `std::function<void(int)> kHook = ...` names kHook.
      set(head "${line}")
      set(before "")
      while(NOT head STREQUAL before)
        set(before "${head}")
        string(REGEX REPLACE "<[^<>]*>" "" head "${head}")
      endwhile()
      string(REGEX REPLACE "[({=[;].*$" "" head "${head}")
      if(head MATCHES "(^|[^:A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*)[ \t&*]*$")
        set(name ${CMAKE_MATCH_2})
        if(NOT name MATCHES "^(operator|PrintTo|to_json|from_json|main|const|override|noexcept)$")
          list(APPEND names "${name}=decl")
        endif()
      endif()
    endif()
  endforeach()
  set(${out_names} ${names} PARENT_SCOPE)
  set(${out_alone} ${alone} PARENT_SCOPE)
endfunction()

# Puts the .cpp files of `target` in unity batches of at most GOLAZOR_UNITY_BATCH files of one
# folder each. A file goes into the first batch of its folder that has room and none of its
# top-level names; files that cannot join any (above, or marked SKIP_UNITY_BUILD_INCLUSION)
# compile alone.
function(golazor_unity_by_folder target)
  if(NOT GOLAZOR_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a unity build every file is an included one, and GCC then reports a class of the file that
  # holds a member of a file-local type as if the class were in a header.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  get_target_property(target_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  list(TRANSFORM sources PREPEND ${target_dir}/ REGEX "^[^/]")
  list(SORT sources)
  foreach(source IN LISTS sources)
    get_source_file_property(skip ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT source MATCHES "\\.cpp$" OR skip)
      continue()
    endif()
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    golazor_top_level_names(${source} names alone)
    if(alone)
      message(STATUS "Unity build: ${relative} compiles on its own (it defines a macro or uses a whole namespace)")
      continue()
    endif()
    get_filename_component(folder ${relative} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" folder)
    # Variables of this function, one set per batch of the folder: its size and its names.
    if(NOT DEFINED batches_${folder})
      set(batches_${folder} 0)
    endif()
    set(chosen "")
    set(batch 0)
    while(chosen STREQUAL "" AND batch LESS batches_${folder})
      set(prefix ${folder}_${batch})
      if(size_${prefix} LESS GOLAZOR_UNITY_BATCH)
        set(chosen ${batch})
        foreach(entry IN LISTS names)
          string(REPLACE "=" ";" entry "${entry}")
          list(GET entry 0 name)
          list(GET entry 1 kind)
          if(DEFINED seen_${prefix}_${name} AND (kind STREQUAL "decl" OR NOT seen_${prefix}_${name} STREQUAL kind))
            set(chosen "")
            break()
          endif()
        endforeach()
      endif()
      math(EXPR batch "${batch} + 1")
    endwhile()
    if(chosen STREQUAL "")
      set(chosen ${batches_${folder}})
      math(EXPR batches_${folder} "${chosen} + 1")
      set(size_${folder}_${chosen} 0)
    endif()
    set(prefix ${folder}_${chosen})
    math(EXPR size_${prefix} "${size_${prefix}} + 1")
    foreach(entry IN LISTS names)
      string(REPLACE "=" ";" entry "${entry}")
      list(GET entry 0 name)
      list(GET entry 1 kind)
      set(seen_${prefix}_${name} "${kind}")
    endforeach()
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${prefix})
  endforeach()
endfunction()
