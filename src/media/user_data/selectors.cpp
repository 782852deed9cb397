/*
 * Binds the public functions for user data, movie controllers and movie information to the
 * routines in hvml::media that carry them out. A row names the public function first and its
 * implementation second, wrapped in either Checked or Serve, and the finished table leaves here as
 * one selector group.
 */
#include "media/serve.h"
#include "media/user_data/presentation.h"
#include "media/user_data/user_data.h"

namespace hvml {
namespace {

using media::Checked;

// GetUserDataItemBytes and GetUserDataText each stand behind two rows, the plain name through
// Serve and the Recorded one through Checked. A change to either implementation therefore reaches
// both public functions.
constexpr Row kRows[] = {
    Checked<GetMovieUserData, media::GetMovieUserData>,
    Checked<GetTrackUserData, media::GetTrackUserData>,
    Checked<GetMediaUserData, media::GetMediaUserData>,
    Checked<NewUserData, media::NewUserData>,
    Checked<DisposeUserData, media::DisposeUserData>,
    Checked<NewUserDataFromHandle, media::NewUserDataFromHandle>,
    Checked<PutUserDataIntoHandle, media::PutUserDataIntoHandle>,

    Serve<CountUserDataType, media::CountUserDataType>,
    Serve<NextUserDataType, media::NextUserDataType>,
    Serve<FindUserDataItem, media::FindUserDataItem>,
    Checked<AddUserDataItem, media::AddUserDataItem>,
    Checked<RemoveUserDataItem, media::RemoveUserDataItem>,
    Checked<GetUserDataItem, media::GetUserDataItem>,
    Checked<SetUserDataItemBytes, media::SetUserDataItemBytes>,
    Serve<GetUserDataItemBytes, media::GetUserDataItemBytes>,
    Checked<GetUserDataItemBytesRecorded, media::GetUserDataItemBytes>,

    Checked<AddUserDataText, media::AddUserDataText>,
    Checked<RemoveUserDataText, media::RemoveUserDataText>,
    Serve<GetUserDataText, media::GetUserDataText>,
    Checked<GetUserDataTextRecorded, media::GetUserDataText>,
    Serve<FindUserDataText, media::FindUserDataText>,

    Checked<NewMovieController, media::NewMovieController>,
    Serve<DisposeMovieController, media::DisposeMovieController>,
    Checked<ShowMovieInformation, media::ShowMovieInformation>,
};

}  // namespace

// A constexpr variable at namespace scope has internal linkage by default, so without extern no
// other source could link to it.
extern constexpr SelectorGroup kUserDataSelectors = kRows;

}  // namespace hvml
