// Lazy iteration over the file names of a folder tree, one name per call, each name
// relative to the root ("/" between folders). A factory makes the iterator over one folder
// so that a combinator can run it over every folder that a folder iterator yields.
// Iterators are used from one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>

// Told of a folder that the walk could not list: its path (root and relative name) and
// the system's error number.
using TFolderErrorHandler = std::function<void(const std::string& AFolder, int AErrno)>;

class IFileNameIterator {
 public:
  virtual ~IFileNameIterator() = default;
  // Returns the root folder as this iterator holds it.
  virtual std::string GetRootFolderName() = 0;
  // Returns whether AFileName got the next name; once the sequence is exhausted returns
  // false with AFileName empty, until Reset.
  [[nodiscard]] virtual bool Next(std::string& AFileName) = 0;
  // Starts the sequence again from the beginning.
  virtual void Reset() = 0;
};

using IFileNameIteratorPtr = std::shared_ptr<IFileNameIterator>;

class IFileNameIteratorFactory {
 public:
  virtual ~IFileNameIteratorFactory() = default;
  // Returns a new iterator over ARootFolderName + AFolderNameFromRoot.
  virtual IFileNameIteratorPtr CreateIterator(const std::string& ARootFolderName,
                                              const std::string& AFolderNameFromRoot) = 0;
};

using IFileNameIteratorFactoryPtr = std::shared_ptr<IFileNameIteratorFactory>;
