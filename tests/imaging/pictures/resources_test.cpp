// This program carries samples.rsrc as its own resource file.
#include "hvml/resources.h"

#include "hvml/pictures.h"
#include "imaging/shapes/paper.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Started, "the pictures that the resource packer makes load and play") {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  const FileSpec spec = FileSpec::FromPath(program);
  OpenResourceFileBySpec(&spec, kPermissionRead);

  for (const int16_t id : {9000, 9001}) {
    const PictureHandle picture = LoadPictureResource(id);
    REQUIRE(picture);
    const Paper paper((*picture)->Frame());
    PlayPicture(picture, &paper.Bounds());
    CHECK(GetImagingError() == Error::kNone);
    CHECK(paper.Sketch() == "########..+.\n.#.++++++++#\n");
  }
}

}  // namespace
}  // namespace hvml
