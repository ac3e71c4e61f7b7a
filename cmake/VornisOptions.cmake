# One place for the flags every target of ours takes.
function(vornis_set_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
  if(VORNIS_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# An include root of its own for `target`, under the build tree: links to the headers of each of
# FOLDERS (its own headers, not its subfolders') and to each of HEADERS (paths from the top of the
# tree), each at its path from the top, and nothing else. The target, and with PUBLIC whatever
# links it, includes "folder/header.h" from there and no other header of the tree.
function(vornis_include_root target scope)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FOLDERS;HEADERS")
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  set(headers ${arg_HEADERS})
  foreach(folder ${arg_FOLDERS})
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB found RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND headers ${found})
  endforeach()
  foreach(header ${headers})
    get_filename_component(header_folder ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${header_folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# A library made of every source in the calling folder. It sees only its own folder's headers
# and those of the libraries it links: its include root holds the headers of its folder alone
# (vornis_include_root), and it hands that root on to whatever links it. An include of a layer
# the library does not link fails to compile. EXCLUDE names sources of the folder that are not
# the library's.
function(vornis_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" EXCLUDE)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${name} STATIC ${sources})
  vornis_include_root(${name} PUBLIC FOLDERS ${folder})
  vornis_set_options(${name})
endfunction()
