/*
 * Stores cameras in a vector with a map from id to position; a duplicate id is refused before the
 * vector changes.
 */
#include "Reconstruction.h"

bool Reconstruction::addCamera(ReconCamera camera)
{
    if (!m_cameraIndex.emplace(camera.id, m_cameras.size()).second)
        return false;
    m_cameras.push_back(std::move(camera));
    return true;
}

// The pointer holds only until the next addCamera, which may move the vector's contents.
const ReconCamera *Reconstruction::camera(std::int64_t id) const
{
    const auto found = m_cameraIndex.find(id);
    return found == m_cameraIndex.end() ? nullptr : &m_cameras[found->second];
}
